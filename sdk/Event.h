#pragma once
// A callback list as the SDKs expose them (loaded, failed, reward...). Subscribing, unsubscribing
// and raising are safe from any thread and from inside a handler: a handler that removes itself or
// another one during a raise is not called again; one added during a raise waits for the next.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace sdk {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t; // 0 is never handed out

    Token Subscribe(Handler handler) {
        if (!handler) return 0;
        auto entry = std::make_shared<Entry>();
        entry->handler = std::move(handler);
        std::lock_guard lock(mutex_);
        entry->token = ++lastToken_;
        entries_.push_back(entry);
        return entry->token;
    }

    bool Unsubscribe(Token token) {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->token == token) {
                (*it)->alive = false;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }

    void Raise(Args... args) {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = entries_;
        }
        for (auto& e : snapshot)
            if (e->alive) e->handler(args...);
    }

    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_) e->alive = false;
        entries_.clear();
    }

private:
    struct Entry {
        Token token = 0;
        Handler handler;
        std::atomic<bool> alive{true};
    };

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    Token lastToken_ = 0;
};

} // namespace sdk
