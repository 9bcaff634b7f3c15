#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace Utilities::Common {

// The list both event managers keep: registration by id (a non-zero id already present is
// replaced in its place), removal by identity, and each event knowing whether it is registered.
template <class Event>
class EventRegistry {
public:
    using EventPtr = std::shared_ptr<Event>;

    EventRegistry() = default;
    EventRegistry(const EventRegistry&) = delete;
    EventRegistry& operator=(const EventRegistry&) = delete;
    ~EventRegistry() { Clear(); }

    // Registering the same event twice keeps one entry.
    void Register(const EventPtr& pEvent) {
        if (!pEvent || pEvent->owner_ == this) return;
        if (pEvent->id != 0) {
            for (auto& e : events_) {
                if (e->id != pEvent->id) continue;
                e->owner_ = nullptr;
                e = pEvent;
                pEvent->owner_ = this;
                return;
            }
        }
        pEvent->owner_ = this;
        events_.push_back(pEvent);
    }
    void UnRegister(int pId) {
        for (std::size_t i = 0; i < events_.size(); ++i)
            if (events_[i]->id == pId) return EraseAt(i);
    }
    void UnRegister(const EventPtr& pEvent) {
        if (!pEvent || pEvent->owner_ != this) return;
        auto it = std::find(events_.begin(), events_.end(), pEvent);
        if (it != events_.end()) EraseAt(std::size_t(it - events_.begin()));
    }
    bool IsEmpty() const { return events_.empty(); }
    std::size_t Count() const { return events_.size(); }
    const std::vector<EventPtr>& Events() const { return events_; }
    // Drops every event (each reads as unregistered afterwards, even during a tick).
    void Clear() {
        for (auto& e : events_) e->owner_ = nullptr;
        events_.clear();
    }

protected:
    bool Owns(const EventPtr& e) const { return e->owner_ == this; }
    std::vector<EventPtr> events_;

private:
    void EraseAt(std::size_t index) {
        events_[index]->owner_ = nullptr;
        events_.erase(events_.begin() + std::ptrdiff_t(index));
    }
};

} // namespace Utilities::Common
