// A queue that carries messages from worker threads to the thread that owns
// an object (the user-interface thread). Workers post; the owner takes the
// messages in posting order. When a post finds the queue empty it calls the
// owner's wake-up callback, which must make the owner drain the queue soon
// (a window plugs it into its event loop, tests into a small loop).
//
// The wake-up's contract:
// - it runs on the posting thread (a worker, or the owner itself), under the
//   queue's call lock;
// - it only schedules the drain: it never drains, never blocks (the owner may
//   be waiting for that thread), never posts to an owner queue and never sets
//   a wake-up: either would wait for the lock it runs under, or nest one
//   queue's lock inside another's. Debug builds stop at such a call.
#pragma once

#include <cassert>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace qv {

namespace owner_queue_detail {
// Set while a wake-up runs on this thread.
inline thread_local bool tInWakeUp = false;

class WakeUpScope {
public:
    WakeUpScope() { tInWakeUp = true; }
    ~WakeUpScope() { tInWakeUp = false; }
    WakeUpScope(const WakeUpScope&) = delete;
    WakeUpScope& operator=(const WakeUpScope&) = delete;
};
}  // namespace owner_queue_detail

template <typename T>
class TOwnerQueue {
public:
    using WakeUp = std::function<void()>;

    // Once this returns, the previous callback is neither running nor called
    // again, so its target may go away. Messages already waiting wake the new
    // one at once: posts only wake when they find the queue empty.
    void SetWakeUp(WakeUp wakeUp) {
        assert(!owner_queue_detail::tInWakeUp && "a wake-up must not set a wake-up");
        std::lock_guard call(callMutex_);
        wakeUp_ = std::move(wakeUp);
        if (wakeUp_ && !Empty()) CallWakeUp();
    }

    // Any thread but inside a wake-up.
    void Post(T message) {
        assert(!owner_queue_detail::tInWakeUp && "a wake-up must not post");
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
        if (wakeUp_) CallWakeUp();
    }

    // Under callMutex_.
    void CallWakeUp() {
        owner_queue_detail::WakeUpScope scope;
        wakeUp_();
    }

    mutable std::mutex mutex_;
    std::deque<T> items_;
    std::mutex callMutex_;
    WakeUp wakeUp_;
};

}  // namespace qv
