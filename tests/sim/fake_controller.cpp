/*
 * Implements FakeController over a VConfigByteArray. Attach installs lambdas that record
 * connection, script and device events into the public vectors and, for memory components, route
 * the byte callbacks to the image while logging any address outside [0, kMemorySize) in
 * strayAddresses. The setup helpers fill the mirror or showing state before a transfer, and
 * ConfirmedMirror and UnconfirmedCount afterwards read which bytes carry the kMirrorValid status
 * bit.
 */
#include "tests/sim/fake_controller.h"

namespace qv::sim {

namespace {

// Status bit that ConfirmedMirror and UnconfirmedCount take as a confirmed mirror byte.
constexpr int kMirrorValid = 32;

}  // namespace

FakeController::FakeController(bool readCheck) {
    services.readCheck = readCheck;
    image.SetMemorySize(static_cast<int>(kMemorySize));
    image.ClearMirrorStates();  // takes the option, as every transfer does
}

void FakeController::Attach(TQVUniversal& component) {
    component.OnConnStateChanged = [this](TQVUniversal*, TConnState s) { connStates.push_back(s); };
    component.OnScriptNotifyConnect = [this](TQVUniversal*, TConnState s) { connectNotes.push_back(s); };
    component.OnScriptNotifyRead = [this](TQVUniversal*, TScriptState s) { readStates.push_back(s); };
    component.OnScriptNotifyWrite = [this](TQVUniversal*, TScriptState s) { writeStates.push_back(s); };
    component.OnDeviceChanged = [this](TQVUniversal*, std::uint32_t id, std::uint16_t version) {
        deviceId = id;
        deviceVersion = version;
        ++deviceReports;
    };
}

void FakeController::Attach(TQVMemoryComponent& component) {
    Attach(static_cast<TQVUniversal&>(component));
    // check only records the address; the callbacks still pass it on to the image.
    auto check = [this](int adr) {
        if (adr < 0 || adr >= static_cast<int>(kMemorySize)) strayAddresses.push_back(adr);
    };
    component.OnGetMirrorByte = [this, check](int adr) {
        check(adr);
        return image.GetMirrorByte(adr);
    };
    component.OnGetShowingByte = [this, check](int adr) {
        check(adr);
        return image.GetShowingByte(adr);
    };
    // Unlike the others this callback is not range-checked.
    component.OnGetActionMask = [this](int adr) {
        return static_cast<std::uint8_t>(image.GetByteStatus(adr));
    };
    component.OnSetMirrorByte = [this, check](int adr, std::uint8_t val, int cmd) {
        check(adr);
        image.SetMirrorByte(adr, val, cmd);
    };
    component.OnForgetMirrorByte = [this, check](int adr) {
        check(adr);
        image.ForgetMirrorByte(adr);
    };
}

void FakeController::ClearImage() {
    image.ClearMirrorStates();
    image.ClearShowingStates();
}

void FakeController::SetMirror(const Memory& bytes) {
    image.ClearMirrorStates();
    // Every byte is entered as confirmed, after the old mirror states are cleared.
    for (std::size_t i = 0; i < bytes.size(); ++i) image.SetMirrorByte(static_cast<int>(i), bytes[i], mrkConfirmed);
}

void FakeController::SetShowing(const Memory& bytes, int from, int to) {
    image.ClearShowingStates();
    // from and to are not clamped, so bytes must hold every index up to to - 1.
    for (int i = from; i < to; ++i) image.setShowingByte(i, bytes[static_cast<std::size_t>(i)]);
}

Memory FakeController::ConfirmedMirror(std::uint8_t missing) const {
    Memory out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int pos = static_cast<int>(i);
        // Addresses without the bit read as missing, 0 unless given.
        out[i] = (image.GetByteStatus(pos) & kMirrorValid) ? image.GetMirrorByte(pos) : missing;
    }
    return out;
}

int FakeController::UnconfirmedCount() const {
    int n = 0;
    for (std::size_t i = 0; i < kMemorySize; ++i)
        n += !(image.GetByteStatus(static_cast<int>(i)) & kMirrorValid);
    return n;
}

}  // namespace qv::sim
