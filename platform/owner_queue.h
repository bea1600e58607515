// A queue that carries messages from worker threads to the thread that owns
// an object (the user-interface thread). Workers post; the owner takes the
// messages in posting order. When a post finds the queue empty it calls the
// owner's wake-up callback, which must make the owner drain the queue soon
// (a window plugs it into its event loop, tests into a small loop). The
// callback runs on the posting thread and must not block.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qv {

template <typename T>
class TOwnerQueue {
public:
    using WakeUp = std::function<void()>;

    void SetWakeUp(WakeUp wakeUp) {
        auto shared = wakeUp ? std::make_shared<const WakeUp>(std::move(wakeUp)) : nullptr;
        std::lock_guard lock(mutex_);
        wakeUp_ = std::move(shared);
    }

    // Any thread.
    void Post(T message) {
        std::shared_ptr<const WakeUp> wake;
        {
            std::lock_guard lock(mutex_);
            const bool wasEmpty = items_.empty();
            items_.push_back(std::move(message));
            if (wasEmpty) wake = wakeUp_;
        }
        if (wake) (*wake)();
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
        std::shared_ptr<const WakeUp> wake;
        {
            std::lock_guard lock(mutex_);
            if (!items_.empty()) wake = wakeUp_;
        }
        if (wake) (*wake)();
    }

private:
    mutable std::mutex mutex_;
    std::deque<T> items_;
    std::shared_ptr<const WakeUp> wakeUp_;
};

}  // namespace qv
