// Running the event loop from a test or a test tool, as the program's own
// loop runs, for a bounded time.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace qv::test {

// Runs an event loop until `done` holds or `ms` pass; answers `done`.
inline bool RunLoopUntil(const std::function<bool()>& done, int ms = 2000) {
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

// Runs the event loop for `ms` milliseconds.
inline void RunLoopFor(int ms) {
    RunLoopUntil([] { return false; }, ms);
}

}  // namespace qv::test
