#include "link/gui/port_event_pump.h"

#include "core/diagnostics.h"

#include <exception>
#include <string>

namespace qv {

TPortEventPump::TPortEventPump(TVRQComm32& Port, QObject* Parent) : QObject(Parent), port_(Port) {
    port_.SetWakeUp([this] {
        // Runs on the posting thread, under the port queue's lock: it only
        // posts an event, which neither blocks nor touches the queue.
        if (!pending_.exchange(true))
            QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
    });
}

TPortEventPump::~TPortEventPump() { port_.SetWakeUp(nullptr); }

void TPortEventPump::Deliver() {
    // Cleared first: a message posted from now on wakes a new call.
    pending_.store(false);
    try {
        port_.ProcessMessages(kBudget);
    } catch (const std::exception& e) {
        // Nothing may leave an event handler of the window thread; the
        // messages left behind have already posted the next call.
        DebugAlert(std::string("A port event handler raised: ") + e.what());
    } catch (...) {
        DebugAlert("A port event handler raised.");
    }
}

}  // namespace qv
