#pragma once
#include <algorithm>
#include <functional>
#include <vector>

namespace engine {

// Listeners added at run time (a button's onClick, a slider's onValueChanged). A listener may
// add or remove listeners, itself included, while the event runs: one removed before its turn
// is skipped, one added waits for the next Invoke. Copies (Instantiate) start without
// listeners, since they would still point at the original's objects.
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    UiEvent() = default;
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) { return *this; }

    // Returns an id for RemoveListener (never 0).
    int AddListener(Listener fn) {
        if (!fn) return 0;
        listeners_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    bool RemoveListener(int id) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == listeners_.end()) return false;
        listeners_.erase(it);
        return true;
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return int(listeners_.size()); }

    void Invoke(Args... args) {
        std::vector<int> ids;
        ids.reserve(listeners_.size());
        for (auto& e : listeners_) ids.push_back(e.id);
        for (int id : ids) {
            auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Entry& e) { return e.id == id; });
            if (it == listeners_.end()) continue;
            Listener fn = it->fn; // the entry may go away while it runs
            fn(args...);
        }
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int lastId_ = 0;
};

} // namespace engine
