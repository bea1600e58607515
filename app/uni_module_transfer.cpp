// Reading and writing the configuration memory: the commands, the byte
// callbacks of the protocol component, the lengths, the progress and the
// outcome of a transfer.
#include <string.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/device_controller.h"
#include "app/state_texts.h"
#include "app/unattended.h"
#include "core/error.h"
#include "core/format.h"
#include "link/qv6v2.h"
#include "settings/setting.h"

namespace qv {
namespace {

using S = TMetaState;

// Wipes a text that held a password.
void Wipe(std::string& text) {
    if (!text.empty()) ::explicit_bzero(text.data(), text.size());
    text.clear();
}

// The values of the configuration as its file holds them: every element's
// tag and text, in order. None when a value cannot be written into the tree.
std::optional<std::string> ConfigurationValues(VSettingTop& settings, const VOrvXmlNode& root) {
    try {
        settings.DoOperation(OpSaveToXml);
    } catch (const EQvError&) {
        return std::nullopt;
    }
    std::string values;
    const auto walk = [&values](auto&& self, const VOrvXmlNode& node) -> void {
        values += node.TagText();
        values += '\0';
        values += node.GetRawText();
        values += '\0';
        values += std::to_string(node.ChildCount());
        values += '\0';
        for (std::size_t i = 0; i < node.ChildCount(); ++i) self(self, *node.Child(static_cast<std::ptrdiff_t>(i)));
    };
    walk(walk, root);
    return values;
}

}  // namespace

void VUniModule::ReadEEPROM() {
    image_->ClearMirrorStates();
    image_->ClearShowingStates();
    if (metaState_ == S::StateDiscon) {
        DetectAnew();
        metaState_ = S::StateConnecting_;
        UpdateState();
    }
    driver_->ReadEEPROM();
    ShowButtons();
}

void VUniModule::WriteEEPROM() {
    if (!ActiveModule()) {
        // Nothing is laid out: a write would send a configuration of nothing.
        ctx_.Messages.ShowError(StateText(ctx_.Texts, state_text::kWhyNothingLoaded));
        if (ctx_.MainWindow.BatchMode()) ctx_.Shell.EndUnattendedRun(2);
        return;
    }
    // Disconnected, the write connects first and the plugging asks about
    // the device it finds.
    const std::string refusal = IsOffline() ? std::string() : WriteRefusal();
    if (!refusal.empty()) {
        ctx_.Messages.ShowError(refusal);
        if (ctx_.MainWindow.BatchMode()) ctx_.Shell.FailUnattendedRun(TRunFailure::DeviceRefused);
        return;
    }
    image_->ClearMirrorStates();
    if (metaState_ == S::StateDiscon) {
        DetectAnew();
        metaState_ = S::StateConnecting_;
        UpdateState();
    }
    driver_->WriteEEPROM();
    ShowButtons();
}

std::string VUniModule::WriteRefusal() const {
    // A device its component has not reported yet, or one whose plug still
    // waits, is the plugging's to settle: its questions replace the
    // configuration or end the write.
    if (!driver_ || driver_->GetDeviceId() == 0 || pendingDevice_) return {};
    // Another device's configuration, or another major version's, lands
    // where the device keeps something else: the device would take it for
    // its own.
    std::string why;
    if (!HoldsDevice(connectedId_)) {
        std::string name = ModuleDeviceName(connectedId_, connectedMajor_ * 256 + connectedMinor_);
        if (name.empty()) name = DeviceIdText(connectedId_);
        // Our own box, unlike the question at connecting: it names the
        // device in every language.
        why = FormatMsg(Text("EepWriteOtherDevice", U"Bylo nalezeno jiné zařízení (%1), než pro které je nahrána "
                                                    U"konfigurace."),
                        {name});
    } else if (image_->EEPROMid.VersionMajor != connectedMajor_) {
        why = OtherVersionFound(connectedMajor_, connectedMinor_);
    } else {
        return {};
    }
    return why + "\n" + Text("EepWriteRefused", U"Konfigurace nebyla do zařízení zapsána.");
}

void VUniModule::Abort() {
    // A read or write asked for while the device is still being connected
    // has no engine to end it: it ends here, as interrupted.
    const bool pending = transfer_ == TTransfer::None;
    const bool reading = pending && driver_->GetReadRequest();
    const bool writing = pending && driver_->GetWriteRequest();
    driver_->CancelReadWrite();
    if (writing) CancelPendingTransfer(false);
    if (reading) CancelPendingTransfer(true);
    ShowButtons();
}

// ---------------------------------------------------------------- bytes

void VUniModule::SetMirrorByte(TQVMemoryComponent& c, int adr, std::uint8_t value, int kind) {
    image_->SetMirrorByte(adr, value, kind);
    if (c.GetLengthReading() > 0) {
        if (!c.GetLengthKnown()) TakeUsedLength(c, adr);
        // The read grows or shrinks with the layout as the bytes arrive;
        // after a used length beyond the memory it ends where it is. (A read
        // that confirms its blocks out of order has reached its length only
        // once every byte before it counts.)
        if (!readCutShort_ && c.GetLengthReading() > 0 && c.GetPosition() >= c.GetLengthReading() &&
            ReadFrontier(c) >= c.GetLengthReading())
            c.SetLengthReading(image_->GetExpectedLength());
        // Until the used length is known, the read reaches at least the
        // bytes it is learnt from.
        if (!c.GetLengthKnown() && !readCutShort_)
            c.SetLengthReading(std::max(c.GetLengthReading(), LengthSourceEnd(c)));
    }
    if (c.GetLengthWriting() > 0 && headPending_ && c.GetPosition() >= c.GetLengthWriting()) {
        // The body is written: the real head goes last, from the layout made
        // when the write started (a new layout could shrink the used length
        // below the write length and send 0xFF past it).
        headPending_ = false;
        for (std::size_t pos = 0; pos < head_.size(); ++pos)
            image_->ReplaceShowingByte(static_cast<int>(pos), head_[pos]);
        c.SetPosition(0);
    }
}

void VUniModule::ForgetMirrorByte(TQVMemoryComponent& c, int adr) {
    image_->ForgetMirrorByte(adr);
    if (c.GetLengthReading() <= 0) return;
    readFrontier_ = std::min(readFrontier_, std::max(adr, 0));
    // A reading in doubt counts for nothing: where the used length was
    // taken from it, the read goes only as far as the bytes the length is
    // learnt from until they are read anew (with no such bytes in the
    // layout, the whole memory); a byte the length did not come from leaves
    // the length as it is.
    const bool source = !c.GetLengthKnown() || std::find(usedLengthFrom_.begin(), usedLengthFrom_.end(), adr) !=
                                                   usedLengthFrom_.end();
    if (!source) return;
    c.SetLengthKnown(false);
    readCutShort_ = false;
    usedLengthFrom_.clear();
    const int need = LengthSourceEnd(c);
    c.SetLengthReading(need > 0 ? need : image_->GetMemorySize());
}

int VUniModule::ReadFrontier(TQVMemoryComponent& c) {
    const int mask = ReadMask(c);
    while (readFrontier_ < c.GetLengthReading() && (image_->GetByteStatus(readFrontier_) & mask)) ++readFrontier_;
    return readFrontier_;
}

int VUniModule::ReadMask(TQVMemoryComponent& c) {
    // Generation 2 counts a byte only once it is confirmed.
    return dynamic_cast<TQV6v2*>(&c) ? bsMirrorValid : bsMirrorValid | bsReadOnce;
}

int VUniModule::LengthSourceEnd(TQVMemoryComponent& c) const {
    const VConfigByteArray& image = *image_;
    const int mask = ReadMask(c);
    auto passes = [&](int a) { return (image.GetByteStatus(a) & mask) != 0; };
    if (image.LengthByPointer) {
        if (!passes(0) || !passes(1)) return 2;
        const int wordAt = image.GetMirrorByte(0) | image.GetMirrorByte(1) << 8;
        return std::min(wordAt + 2, image.GetMemorySize());
    }
    return image.HeaderLength >= 2 ? image.HeaderLength : 0;
}

void VUniModule::TakeUsedLength(TQVMemoryComponent& c, int adr) {
    VConfigByteArray& image = *image_;
    const int mask = ReadMask(c);
    auto passes = [&](int a) { return (image.GetByteStatus(a) & mask) != 0; };
    auto byte = [&](int a) { return static_cast<int>(image.GetMirrorByte(a)); };

    int wordAt = image.HeaderLength - 2;
    if (image.LengthByPointer) wordAt = passes(0) && passes(1) ? byte(0) | byte(1) << 8 : adr;
    if (adr <= wordAt || !passes(wordAt) || !passes(wordAt + 1)) return;

    int used = image.LengthByPointer ? byte(wordAt) | byte(wordAt + 1) << 8 : byte(wordAt) << 8 | byte(wordAt + 1);
    if (used > image.GetMemorySize()) {
        used = 1;
        readCutShort_ = true;
    }
    usedLengthFrom_ = {wordAt, wordAt + 1};
    if (image.LengthByPointer) usedLengthFrom_.insert(usedLengthFrom_.end(), {0, 1});
    c.SetLengthKnown(true);
    c.GetPosition();
    c.SetLengthReading(used != 0 ? used : image.GetExpectedLength());
}

// ---------------------------------------------------------------- progress and outcome

void VUniModule::ChangeProgress(TQVUniversal* sender) {
    if (transfer_ == TTransfer::None) return;
    const int percent = std::clamp(sender->GetProgressPercent(), 0, 100);
    int position = percent;
    int maximum = 100;
    if (transfer_ == TTransfer::Write) WriteProgress(percent, position, maximum);
    // The engine walks a range again where it reads back what it wrote or
    // confirms what a fault put in doubt: one transfer's gauge never goes
    // back. Nor does it read 100 % before the transfer has ended: bytes may
    // still wait for their confirmation, or a walk for its head.
    position = std::clamp(position, 0, maximum * 99 / 100);
    const double part = static_cast<double>(position) / maximum;
    if (part < progressShown_) return;
    progressShown_ = part;
    ctx_.Progress.Update(position, maximum);
}

// A write walks its body (all but a head sent last) once to write it and,
// where the engine reads back what it wrote (generation 2 with the read
// check), once more to read it back; the head last comes after. The gauge
// covers every walk: the engine's percentage tells how far the current walk
// is, and the bytes the device has proven written or read back tell which
// walk that is, and, where a walk writes and reads back block by block
// (confirming after a fault), how much of the work is done.
void VUniModule::WriteProgress(int percent, int& position, int& maximum) {
    const VConfigByteArray& image = *image_;
    const int body = headLast_ ? image.HeaderLength : 0;
    // The first byte of the body not yet written, or not yet read back. The
    // cursors only move on: a byte a fault puts in doubt again behind them
    // is the engine's to walk again, and the gauge does not go back for it.
    const auto advance = [&](int& at, int pending) {
        while (at < writeLength_) {
            const int status = image.GetByteStatus(at);
            if ((status & bsShowingValid) && (status & pending)) break;
            ++at;
        }
    };
    advance(writtenTo_, bsToWrite);
    if (readBack_) advance(checkedTo_, bsToWrite | bsToRead);
    const int passes = readBack_ ? 2 : 1;
    const int walks = (writtenTo_ >= writeLength_ ? 1 : 0) + (readBack_ && checkedTo_ >= writeLength_ ? 1 : 0);
    const std::int64_t proven = std::int64_t{writtenTo_ - body} + (readBack_ ? checkedTo_ - body : 0);
    const int bodyLength = std::max(writeLength_ - body, 1);
    maximum = passes * 100 + (headLast_ && writeLength_ > 0 ? image.HeaderLength * 100 / writeLength_ : 0);
    position = std::max(static_cast<int>(proven * 100 / bodyLength), walks * 100 + percent);
}

void VUniModule::ScriptNotifyRead(TQVUniversal* sender, TScriptState state) {
    switch (state) {
        case TScriptState::Started: {
            TellHeldReasons();
            transfer_ = TTransfer::Read;
            readCutShort_ = false;
            usedLengthFrom_.clear();
            readFrontier_ = 0;
            const int length = image_->GetMemorySize();
            sender->SetLengthReading(length);
            ctx_.Progress.Start(Text("ProgressReading", U"Průběh načítání"), length, 100);
            progressShown_ = 0;
            break;
        }
        case TScriptState::Finished: {
            ctx_.Progress.Finish();
            transfer_ = TTransfer::None;
            // The read changed the configuration when the values it brings
            // differ from those shown; which settings its parse touches or
            // reports changed (a list built again, a value taken silently)
            // differs by device and says nothing of that.
            const bool saved = ctx_.MainWindow.ConfigSaved();
            const std::optional<std::string> shown = ConfigurationValues(*settings_, *xmlRoot_);
            // A configuration the layout refuses is no success, whatever was
            // read; why it refuses it is told with the failure.
            bool parsed = false;
            {
                THeldErrors::TScope hold(heldErrors_);
                parsed = image_->mirror2Showing();
                for (const std::string& why : heldErrors_.Take()) HoldReason(why, MB_ICONERROR);
            }
            ctx_.MainWindow.SetConfigSaved(saved && shown && shown == ConfigurationValues(*settings_, *xmlRoot_));
            // The component keeps its items: they show again under the names read.
            if (ctx_.Monitoring) ctx_.Monitoring->UpdateItems(sender, true);
            Outcome(true, parsed && image_->GetConfigLength() != 0 ? TScriptState::Finished : TScriptState::Failed);
            break;
        }
        case TScriptState::Failed:
        case TScriptState::Interrupted:
            ctx_.Progress.Finish();
            transfer_ = TTransfer::None;
            Outcome(true, state);
            break;
        default:
            break;
    }
}

bool VUniModule::StartWriteLayout() {
    VConfigByteArray& image = *image_;
    headLast_ = headPending_ = false;
    head_.clear();
    THeldErrors::TScope hold(heldErrors_);
    const bool laidOut = image.BuildLayout(false, false);
    // Why the configuration cannot be laid out is told with the write's end.
    for (const std::string& why : heldErrors_.Take()) HoldReason(why, MB_ICONERROR);
    if (!laidOut) return false;
    if (!image.LengthByPointer && image.HeaderLength > 0 && image.GetConfigLength() >= image.HeaderLength) {
        // The head goes out as zeros first: a write that breaks off leaves a
        // configuration the device does not take for a whole one.
        for (int pos = 0; pos < image.HeaderLength; ++pos) {
            head_.push_back(image.GetShowingByte(pos));
            image.ReplaceShowingByte(pos, 0);
        }
        headLast_ = headPending_ = true;
    }
    return true;
}

void VUniModule::ScriptNotifyWrite(TQVUniversal* sender, TScriptState state) {
    switch (state) {
        case TScriptState::Started: {
            TellHeldReasons();
            transfer_ = TTransfer::Write;
            writeAbandoned_ = false;
            // The configuration may have changed since the write was asked
            // for: the last look before the first byte goes.
            const std::string refusal = WriteRefusal();
            if (!refusal.empty()) HoldReason(refusal, MB_ICONERROR);
            if (!refusal.empty() || !StartWriteLayout()) {
                // The component ends the write at its next step; its end
                // reports this failure.
                writeAbandoned_ = true;
                sender->CancelReadWrite();
                return;
            }
            writeLength_ = image_->GetConfigLength();
            sender->SetLengthWriting(writeLength_);
            // Generation 2 proves a written byte by reading it back when the
            // read check wants two equal readings; the others' commits
            // confirm what they wrote.
            readBack_ = image_->GetReadCheck() && dynamic_cast<TQV6v2*>(sender) != nullptr;
            writtenTo_ = checkedTo_ = headLast_ ? image_->HeaderLength : 0;
            ctx_.Progress.Start(Text("ProgressWriting", U"Průběh zápisu"), writeLength_ + image_->HeaderLength, 100);
            progressShown_ = 0;
            break;
        }
        case TScriptState::Finished:
        case TScriptState::Failed:
        case TScriptState::Interrupted: {
            ctx_.Progress.Finish();
            transfer_ = TTransfer::None;
            // An engine that ends while the head still waits has left the
            // device with a zeroed head: its configuration is not whole.
            const bool headMissing = headPending_ && state == TScriptState::Finished;
            headPending_ = false;
            const bool abandoned = writeAbandoned_;
            const bool failed = abandoned || headMissing;
            writeAbandoned_ = false;
            if (headMissing)
                HoldReason(Text("EepWriteHeadMissing",
                                U"Zápis skončil dříve, než byla zapsána hlavička konfigurace: konfigurace "
                                U"v zařízení není platná."),
                           MB_ICONERROR);
            if (state == TScriptState::Finished && !failed) {
                if (ctx_.Monitoring) ctx_.Monitoring->Clear();
                sender->PauseMonitoring();
            }
            // An abandoned write sent nothing.
            Outcome(false, failed ? TScriptState::Failed : state, !abandoned);
            break;
        }
        default:
            break;
    }
}

void VUniModule::HoldReason(const std::string& text, unsigned flags, bool device) {
    for (const TReason& held : transferReasons_)
        if (held.Text == text) return;
    transferReasons_.push_back({text, flags, device});
}

void VUniModule::TellHeldReasons() {
    std::vector<TReason> reasons;
    reasons.swap(transferReasons_);
    for (const TReason& r : reasons) ctx_.Queue.Add(r.Text, ctx_.AppName, r.Flags);
}

void VUniModule::Outcome(bool reading, TScriptState state, bool written) {
    const int code = state == TScriptState::Finished ? 1 : state == TScriptState::Failed ? 2 : 3;
    std::vector<TReason> reasons;
    reasons.swap(transferReasons_);
    if (ctx_.MainWindow.BatchMode()) {
        // Each reason on its line, as the run tells every message; the
        // last error is the reason of its code 2.
        for (const TReason& r : reasons) ctx_.Queue.Add(r.Text, ctx_.AppName, r.Flags);
        ctx_.Shell.EndUnattendedRun(code);
        return;
    }
    if (code == 1) {
        // Nothing failed: what was reported on the way stands on its own.
        for (const TReason& r : reasons) ctx_.Queue.Add(r.Text, ctx_.AppName, r.Flags);
    }
    std::string text;
    unsigned flags = 0;
    switch (code) {
        case 1:
            text = reading ? Text("EepReadOK", U"Zařízení bylo úspěšně naprogramováno")
                           : Text("EepWriteOK", U"Zařízení bylo úspěšně naprogramováno");
            flags = MB_ICONINFORMATION;
            break;
        case 2:
            text = reading ? Text("EepReadFail", U"Během programování zařízení došlo k chybě")
                           : Text("EepWriteFail", U"Během programování zařízení došlo k chybě");
            flags = MB_ICONERROR;
            break;
        default:
            text = reading ? Text("EepReadBreak", U"Programování zařízení bylo přerušeno")
                           : Text("EepWriteBreak", U"Programování zařízení bylo přerušeno");
            flags = MB_ICONWARNING;
            break;
    }
    if (code != 1) {
        // One failure, one message: what ended the transfer, why, and what
        // it means for the configuration.
        for (const TReason& r : reasons) text += "\n" + r.Text;
        if (code == 2) {
            // Where the device does not keep what it is written, writing
            // again is no advice.
            const bool device = std::any_of(reasons.begin(), reasons.end(), [](const TReason& r) { return r.Device; });
            const std::string meaning =
                reading   ? Text("EepReadFailKept", U"Zobrazená konfigurace nebyla přepsána.")
                : written ? (device ? Text("EepWriteFailPart", U"Konfigurace v zařízení mohla být zapsána jen zčásti.")
                                    : Text("EepWriteFailPartly",
                                           U"Konfigurace v zařízení mohla být zapsána jen zčásti; zapište ji znovu."))
                          : Text("EepWriteRefused", U"Konfigurace nebyla do zařízení zapsána.");
            // A refusal says it already.
            if (text.find(meaning) == std::string::npos) text += "\n" + meaning;
        }
    }
    ctx_.Queue.Add(text, ctx_.AppName, flags);
}

void VUniModule::DriverError(TQVUniversal* sender, int& severity, const std::string& key) {
    std::string text = ctx_.Texts.Text("Texts", key, key);
    // The values the text names (a block's address).
    if (sender && !sender->ErrorArgs().empty()) {
        const std::vector<TMsgArg> args(sender->ErrorArgs().begin(), sender->ErrorArgs().end());
        text = FormatMsg(text, args);
    }
    // Reported while a transfer runs, the reason is told with its end.
    if (transfer_ != TTransfer::None)
        HoldReason(text, static_cast<unsigned>(severity), key == kGen2NotKeptKey);
    else
        ctx_.Queue.Add(text, ctx_.AppName, static_cast<unsigned>(severity));
    severity = 0;
}

void VUniModule::GetPassword(TQVUniversal*, int, TQvSecretString& password) {
    WipeSecret(password);
    IOptionsView& options = ctx_.Options;
    std::string stored = options.Password();
    bool askWindow = stored.empty();
    if (!stored.empty()) {
        // The question never shows the password, nor its length.
        const int answer =
            ctx_.Boxes.MessageBox(FormatMsg(Text("DoYouWantPass", U"Přejete si vložit heslo %1?"), {"********"}),
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) password.assign(stored);
        askWindow = answer == IDNO;
    }
    Wipe(stored);
    if (askWindow && options.ShowModal(IOptionsView::TFocus::Password)) {
        std::string entered = options.Password();
        password.assign(entered);
        Wipe(entered);
    }
}

}  // namespace qv
