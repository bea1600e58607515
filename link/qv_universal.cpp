/*
 * Implements the component base. Send helpers go out through the owner's node only while the link
 * gate is open. The node handlers forward ticks and frames to the engine under a call-depth count.
 * A release asked for during an engine call deletes the component later. Request setters serve the
 * controller, and event raisers do nothing without a handler. The memory component wraps its
 * callbacks and skips the addresses a transfer need not visit.
 */
#include "link/qv_universal.h"

#include "core/language.h"
#include "link/comm_component.h"
#include "link/frame.h"
#include "platform/clock.h"

namespace qv {

// ---------------------------------------------------------------- TQVInternal

void TQVInternal::SendRaw(std::string_view bytes) {
    // Nothing is sent while LinkOpen answers false, and the bytes are not kept for later.
    if (Owner->LinkOpen()) Owner->Node()->SendComDataNodeTime(bytes);
}

// BuildFrame adds the framing; SendRaw then applies the link gate.
void TQVInternal::SendFrame(std::string_view payload) { SendRaw(BuildFrame(payload)); }

void TQVInternal::SendCommand(std::uint8_t command, std::span<const std::uint8_t> params) {
    SendFrame(CommandPayload(command, params));
}

// --------------------------------------------------------------- TQVUniversal

TQVUniversal::TQVUniversal(TQVComponentKey) : node_(std::make_unique<VOrvDistributor>("QVUni_Distributor")) {
    // Through the virtual operations, so that a subclass's overrides take effect.
    node_->OnTimerPoll = [this](VOrvGeneralDistributor* sender, std::uint32_t time) { TimerPoll(sender, time); };
    node_->OnAdvancedRecvPoll = [this](VOrvGeneralDistributor* sender, TDistributorChannel channel,
                                       std::uint32_t time, std::string_view data,
                                       bool& processed) { RecvPoll(sender, channel, time, data, processed); };
    node_->OnAdvancedRecvDecode = [this](VOrvGeneralDistributor* sender, TDistributorChannel channel,
                                         std::uint32_t time) { RecvDecode(sender, channel, time); };
    node_->OnAdvancedSendDecode = [this](VOrvGeneralDistributor* sender, TDistributorChannel channel,
                                         std::uint32_t time) { SendDecode(sender, channel, time); };
}

TQVUniversal::~TQVUniversal() {
    // A monitoring window drops its references to the items.
    DoChangeMonitoring(true);
    // The engine goes before the node that it sends through and that feeds it.
    Engine.reset();
    node_.reset();
}

bool TQVUniversal::FreeIfReleased() {
    // Deletes only at depth 0 with a release waiting; a true result means this object is gone, so
    // callers must return at once.
    if (callDepth_ != 0 || !releasePending_) return false;
    delete this;
    return true;
}

// Runs one engine call under the call depth guard; afterwards a release
// that waited for it frees the component, also when the engine failed.
template <typename Call>
void TQVUniversal::EngineCall(Call&& call) {
    // The depth rises before the call, so a Release made from inside an event only marks the
    // component; each way out lowers it and may then free.
    ++callDepth_;
    try {
        if (Engine) call(*Engine);
    } catch (...) {
        // The same bookkeeping runs before rethrowing, so a waiting release is not lost; nothing
        // of the object is read after FreeIfReleased.
        --callDepth_;
        FreeIfReleased();
        throw;
    }
    --callDepth_;
    FreeIfReleased();
}

void TQVUniversal::TimerPoll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime) {
    if (callDepth_ != 0) return;  // a step is running: this tick is skipped
    EngineCall([&](TQVInternal& engine) { engine.TimerPoll(Sender, TheTime); });
}

void TQVUniversal::RecvPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                            std::string_view Data, bool& processed) {
    // Frames are ignored while activity is off, the gate is closed, or the connection state is
    // Idle, which GetConnState also gives without an engine.
    if (activity_ == qvuniOff || GetConnState() == TConnState::Idle || !LinkOpen()) return;
    // A frame is delivered even inside a running step; the engines allow for it.
    EngineCall([&](TQVInternal& engine) { engine.DataPoll(Sender, Channel, TheTime, Data, processed); });
}

void TQVUniversal::RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t) {
    if (activity_ == qvuniOff || GetConnState() == TConnState::Idle || !LinkOpen()) return;
    if (Engine) Engine->RecvDecode(Sender, Channel);
}

void TQVUniversal::SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t) {
    if (activity_ == qvuniOff || GetConnState() == TConnState::Idle) return;
    if (Engine) Engine->SendDecode(Sender, Channel);
}

TConnState TQVUniversal::GetConnState() { return Engine ? Engine->GetConnState() : TConnState::Idle; }

int TQVUniversal::GetMonitoringRowCount() { return Engine ? Engine->GetMonitoringRowCount() : 0; }

void TQVUniversal::GetMonitoringText(int column, int row, std::string& text) {
    if (Engine)
        Engine->GetMonitoringText(column, row, text);
    else
        text.clear();
}

void TQVUniversal::OpenLink() {
    VOrvTopDistributor* top = node_->GetTopDistributor();
    // Without a top distributor or its handler, nothing is opened.
    VOrvCommunicationComponent* link = top ? top->GetComHandler() : nullptr;
    if (link && !link->IsOpen()) link->Open();
}

void TQVUniversal::StartMonitoring() {
    monitoringRequest_ = true;
    OpenLink();
}

void TQVUniversal::ReadEEPROM() {
    OpenLink();
    readRequest_ = true;
    // A read learns its length from the device, so it starts unknown; a write knows its length.
    lengthKnown_ = false;
}

void TQVUniversal::WriteEEPROM() {
    OpenLink();
    writeRequest_ = true;
    lengthKnown_ = true;
}

void TQVUniversal::StopRequests(bool readWrite) {
    monitoringRequest_ = false;
    if (readWrite) readRequest_ = writeRequest_ = false;
    // Skipped inside a running step; the next tick does it then.
    TimerPoll(node_.get(), GetTickCount());
}

void TQVUniversal::CancelReadWrite() { readRequest_ = writeRequest_ = false; }

void TQVUniversal::PauseMonitoring(int) {
    // Only running monitoring is paused; the resume flag remembers it, and a second call while
    // paused changes nothing.
    if (!monitoringRequest_) return;
    resumeMonitoringRequest_ = true;
    monitoringRequest_ = false;
}

void TQVUniversal::ResetEngine() {
    // The request is cleared first, so it is already gone when Reset raises a connection state
    // event.
    monitoringRequest_ = false;
    if (Engine) Engine->Reset();
}

void TQVUniversal::LowerPosition(std::int32_t a) {
    // Only moves the position down: at 10, a=4 gives 4, while 12 or -1 leave 10. It assigns
    // directly, so TakeMovedBack does not report this move.
    if (a >= 0 && a < position_) position_ = a;
}

void TQVUniversal::Release() {
    // At depth 0 no engine call is on the stack, so deleting at once is possible; otherwise
    // EngineCall frees the component on its way out.
    if (callDepth_ <= 0) {
        delete this;
        return;
    }
    releasePending_ = true;
}

void TQVUniversal::Assign(const TQVUniversal* source) {
    if (!source) return;
    // Only the requests and the activity are copied; lengths, position, device data, handlers and
    // language stay as they are.
    monitoringRequest_ = source->monitoringRequest_;
    readRequest_ = source->readRequest_;
    writeRequest_ = source->writeRequest_;
    resumeMonitoringRequest_ = source->resumeMonitoringRequest_;
    activity_ = source->activity_;
}

void TQVUniversal::DoChangeMonitoring(bool structure) {
    if (OnChangeMonitoring) OnChangeMonitoring(this, structure);
}

void TQVUniversal::SetProgress(std::int32_t percent) {
    progressPercent_ = percent;
    if (OnChangeProgress) OnChangeProgress(this);
}

void TQVUniversal::DoScriptNotifyConnect(TConnState state) {
    if (OnScriptNotifyConnect) OnScriptNotifyConnect(this, state);
}

void TQVUniversal::DoScriptNotifyRead(TScriptState state) {
    if (OnScriptNotifyRead) OnScriptNotifyRead(this, state);
}

void TQVUniversal::DoScriptNotifyWrite(TScriptState state) {
    if (OnScriptNotifyWrite) OnScriptNotifyWrite(this, state);
}

void TQVUniversal::SetDevice(std::uint32_t id, std::uint16_t version) {
    deviceId_ = id;
    deviceVersion_ = version;
    if (OnDeviceChanged) OnDeviceChanged(this, id, version);
}

void TQVUniversal::DoError(int& severity, const std::string& key, std::vector<std::string> args) {
    // ErrorArgs holds the values only while OnError runs. Severity goes by reference, so a handler
    // that clears it is seen by the caller.
    errorArgs_ = std::move(args);
    if (OnError) OnError(this, severity, key);
    errorArgs_.clear();
}

void TQVUniversal::DoDebug(int level, const std::string& text) {
    if (OnDebug) OnDebug(this, level, text);
}

std::string TQVUniversal::TranslateMonitoring(const std::string& key, const std::string& fallback) const {
    // Without a language, or with an empty section, the fallback is returned unchanged.
    if (!language_ || languageSectionMonitoring_.empty()) return fallback;
    // The window texts of the language, as its wide texts are.
    return language_->LookupConverted(languageSectionMonitoring_, key, fallback);
}

std::string TQVUniversal::TranslateText(const std::string& key, const std::string& fallback) const {
    // As the controller looks up the messages it queues.
    return language_ ? language_->GetText("Texts", key, fallback) : fallback;
}

// --------------------------------------------------------- TQVMemoryComponent

std::uint8_t TQVMemoryComponent::GetMirrorByte(int adr) { return OnGetMirrorByte ? OnGetMirrorByte(adr) : 0; }

void TQVMemoryComponent::SetMirrorByte(int adr, std::uint8_t val, int cmd) {
    if (OnSetMirrorByte) OnSetMirrorByte(adr, val, cmd);
}

std::uint8_t TQVMemoryComponent::GetShowingByte(int adr) { return OnGetShowingByte ? OnGetShowingByte(adr) : 0; }

void TQVMemoryComponent::ForgetMirrorByte(int adr) {
    if (OnForgetMirrorByte) OnForgetMirrorByte(adr);
}

std::uint8_t TQVMemoryComponent::GetActionMask(int adr) { return OnGetActionMask ? OnGetActionMask(adr) : 0; }

void TQVMemoryComponent::SkipMaskedAddresses(std::int32_t& p) {
    // Example: lengthReading 0, lengthWriting 8, masks 0 at addresses 0 and 1 and 1 at address 2.
    // The first loop stops at once, and the second moves p from 0 to 2.
    constexpr std::uint8_t kToWrite = 1, kToRead = 2;
    while (p < GetLengthReading() && !(GetActionMask(p) & kToRead)) ++p;
    while (p < GetLengthWriting() && !(GetActionMask(p) & (kToRead | kToWrite))) ++p;
}

std::int32_t TQVMemoryComponent::GetPosition() {
    // Skipping only moves forward, so SetPosition records no move back here; storing the result
    // lets the next call start from it.
    std::int32_t p = StoredPosition();
    SkipMaskedAddresses(p);
    SetPosition(p);
    return p;
}

}  // namespace qv
