// SIGTERM, SIGINT and SIGHUP as events of the event loop: the signal handler only
// writes the signal's number into a pipe (all it may do safely), and a
// socket notifier on the pipe's other end hands it to the window thread.
//
// One instance at a time; it restores the previous handlers when it goes.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace qv {

class TTerminationSignals : public QObject {
public:
    explicit TTerminationSignals(QObject* Parent = nullptr);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // On the window thread, once per signal received.
    std::function<void(int Signal)> OnSignal;

private:
    void Drain();

    QSocketNotifier* notifier_ = nullptr;
};

// The name a run says it was interrupted by ("SIGTERM").
const char* SignalName(int Signal);

}  // namespace qv
