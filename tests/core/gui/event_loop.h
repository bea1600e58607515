// Running the event loop from a test or a test tool, as the program's own
// loop runs, for a bounded time.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace qv::test {

// How long a test waits at most for what it checks: far longer than the
// program takes for it on a machine with every core busy, so that only a
// fault runs into it.
inline constexpr int kWaitMs = 30000;

// Runs an event loop until `done` holds or `ms` pass; answers `done`.
inline bool RunLoopUntil(const std::function<bool()>& done, int ms = kWaitMs) {
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer elapsed;
    elapsed.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || elapsed.elapsed() > ms) loop.quit();
    });
    poll.start(2);
    if (!done()) loop.exec();
    return done();
}

// Lets the loop carry out the work already handed to it (queued calls, layout
// requests, a posted translation, and what each of them posts in turn):
// counted rounds of the loop, not a time, so a busy machine takes as much.
inline void RunPostedWork(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Runs the event loop for `ms` milliseconds: for what may happen meanwhile,
// never as a wait for something that must (wait for that with RunLoopUntil).
inline void RunLoopFor(int ms) {
    RunLoopUntil([] { return false; }, ms);
}

}  // namespace qv::test
