// The search for the port a device or a modem hangs on: every listed port
// gets a port of its own with the main port's settings, a channel tree bound
// to it and a detection component; the ticked ones are probed side by side,
// stepped from the main tick. When every ticked port has answered or found
// nothing, the best answer is chosen: a device before a modem, a higher
// protocol generation before a lower one, a GSM modem before other modems.
//
// Everything runs on the window thread. Detection events only note the new
// state; stopping a probe and closing its port wait for the next PollProbes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/comm_port.h"
#include "link/distributor.h"
#include "link/qv_detect.h"
#include "platform/serial_devices.h"

namespace qv {

// One listed port and its probe.
struct TPortProbe {
    TPortProbe() = default;
    // The detector goes first, then the tree lets go of the port, then the
    // port closes.
    ~TPortProbe();
    TPortProbe(const TPortProbe&) = delete;
    TPortProbe& operator=(const TPortProbe&) = delete;

    std::string PortName;    // the device path
    std::string DriverName;  // the kind of adapter
    std::unique_ptr<TVRQComm32> Port;
    std::unique_ptr<VOrvTopDistributor> Distributor;
    TQVUniversalPtr Detector;
    // What the window attached to the port (its event delivery); let go
    // before the port.
    std::shared_ptr<void> PortHook;
    std::uint8_t State = 2;  // the detector's last connection state; 2: nothing probed yet
    std::uint16_t Result = 0;  // its detection result at that report
    bool Ticked = true;
    bool ClosePending = false;
    bool StopPending = false;

    TQvDetect& Detect() const { return static_cast<TQvDetect&>(*Detector); }
    // The port is blocked or lost: it could not be opened, or failed.
    bool InUse() const;
};

// Texts of the result column: the language's text for a key of the
// window's section, or the built-in one.
using TProbeTranslate = std::function<std::string(std::string_view key, std::string_view builtIn)>;

enum class TProbeColor { GrayText, Black, Blue, WindowText };

// The score of a detection answer (higher wins), or -1 for none to choose.
int ProbeScore(std::uint16_t result);

class TPortProbes {
public:
    // New probe ports copy the settings of `mainPort`.
    explicit TPortProbes(const TVRQComm32& mainPort);
    ~TPortProbes();
    TPortProbes(const TPortProbes&) = delete;
    TPortProbes& operator=(const TPortProbes&) = delete;

    // Attaches the window's event delivery to a new probe port.
    std::function<std::shared_ptr<void>(TVRQComm32& port)> OnPortMade;
    // A probe's state changed: repaint.
    std::function<void()> OnChange;
    // Every ticked port has answered or found nothing: the best row (or -1).
    std::function<void(int best)> OnChosen;

    // The ports to probe, sorted; those without a device path are dropped.
    // Sets the probes up.
    void List(std::vector<TSerialDeviceEntry> ports);
    // Frees every probe (closing its port) and makes new ones, unticked
    // rows staying unticked.
    void SetUp();
    void Free();
    // "Auto": new probes when a run was started before, then every ticked
    // port is opened and its detection started.
    void Go();
    // The main tick: pending stops and closes, then one step of every
    // ticked probe's tree, then the choice once all have ended.
    void PollProbes();
    // A detector's state report.
    void ProbeStateChanged(TQVUniversal* sender, TConnState state);

    bool Running() const { return running_; }
    // Whether "Auto" may be pressed: no run waits for its answers.
    bool CanGo() const { return !waiting_; }
    void Stop();
    std::size_t Count() const { return probes_.size(); }
    TPortProbe& Probe(std::size_t row) { return *probes_[row]; }
    const TPortProbe& Probe(std::size_t row) const { return *probes_[row]; }

    std::string ResultText(std::size_t row, const TProbeTranslate& translate) const;
    TProbeColor ResultColor(std::size_t row) const;
    // Why the port of a row is in use, with advice; empty otherwise.
    std::string Hint(std::size_t row, const TProbeTranslate& texts) const;

private:
    std::unique_ptr<TPortProbe> MakeProbe(const TSerialDeviceEntry& entry, bool ticked);
    void RunPending();
    bool AllSettled() const;
    int Best() const;

    const TVRQComm32& mainPort_;
    std::vector<TSerialDeviceEntry> ports_;
    std::vector<std::unique_ptr<TPortProbe>> probes_;
    bool running_ = false;
    bool waiting_ = false;
};

}  // namespace qv
