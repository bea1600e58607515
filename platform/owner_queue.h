// A queue that carries messages from worker threads to the thread that owns
// an object (the user-interface thread). Workers post; the owner takes the
// messages in posting order. When a post finds the queue empty it calls the
// owner's wake-up callback, which must make the owner drain the queue soon
// (a window plugs it into its event loop, tests into a small loop). The
// callback runs on the posting thread: it only schedules the drain, never
// drains or blocks itself (the owner may be waiting for that thread).
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace qv {

template <typename T>
class TOwnerQueue {
public:
    using WakeUp = std::function<void()>;

    // Once this returns, the previous callback is neither running nor called
    // again, so its target may go away. Messages already waiting wake the new
    // one at once: posts only wake when they find the queue empty.
    void SetWakeUp(WakeUp wakeUp) {
        std::lock_guard call(callMutex_);
        wakeUp_ = std::move(wakeUp);
        if (wakeUp_ && !Empty()) wakeUp_();
    }

    // Any thread.
    void Post(T message) {
        bool wasEmpty = false;
        {
            std::lock_guard lock(mutex_);
            wasEmpty = items_.empty();
            items_.push_back(std::move(message));
        }
        if (wasEmpty) Wake();
    }

    // The owner: the oldest message, if any.
    std::optional<T> Take() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        return item;
    }

    // The owner: drops every queued message for which `pred` holds.
    template <typename Pred>
    void RemoveIf(Pred pred) {
        std::lock_guard lock(mutex_);
        std::erase_if(items_, pred);
    }

    bool Empty() const {
        std::lock_guard lock(mutex_);
        return items_.empty();
    }

    // Calls the wake-up again, for an owner that stopped draining early
    // (a handler raised) and left messages behind.
    void Rearm() {
        if (!Empty()) Wake();
    }

private:
    void Wake() {
        std::lock_guard call(callMutex_);
        if (wakeUp_) wakeUp_();
    }

    mutable std::mutex mutex_;
    std::deque<T> items_;
    std::mutex callMutex_;
    WakeUp wakeUp_;
};

}  // namespace qv
