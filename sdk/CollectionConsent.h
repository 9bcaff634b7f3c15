#pragma once
// What the player allows the data-collecting services (analytics, attribution) to do. A new process
// knows nothing: Pending, under which what is sent waits in memory for the answer.
#include "engine/Log.h"

#include <cstddef>
#include <deque>
#include <utility>

namespace sdk {

enum class CollectionConsent {
    Pending, // no answer yet: keep what is sent in memory, write nothing
    Granted, // send what waited, in order, then everything as it comes
    Refused, // drop what waited and everything after
};

inline const char* CollectionConsentName(CollectionConsent consent) {
    switch (consent) {
    case CollectionConsent::Pending: return "pending";
    case CollectionConsent::Granted: return "granted";
    case CollectionConsent::Refused: return "refused";
    }
    return "pending";
}

// What one service holds back for the answer. Not locked itself: the service calls it under its own
// lock, so that what waited and what comes after are written in one order.
template <class T>
class ConsentGate {
public:
    // `service` and `items` name the log lines ("analytics", "records").
    ConsentGate(const char* service, const char* items, std::size_t maxWaiting)
        : service_(service), items_(items), max_(maxWaiting) {}

    CollectionConsent consent() const { return consent_; }
    std::size_t waitingCount() const { return waiting_.size(); }

    // Granted: written at once. Refused: dropped. Pending: kept, the oldest dropped past the cap.
    // True the first time the cap drops one: the caller says so (LogOverflow) outside its lock.
    template <class Write>
    bool Offer(T item, Write&& write) {
        switch (consent_) {
        case CollectionConsent::Granted: write(std::move(item)); return false;
        case CollectionConsent::Refused: return false;
        case CollectionConsent::Pending: break;
        }
        bool first = false;
        if (waiting_.size() >= max_) {
            waiting_.pop_front();
            first = !overflowWarned_;
            overflowWarned_ = true;
        }
        waiting_.push_back(std::move(item));
        return first;
    }
    void LogOverflow() const {
        engine::Log::Warning(engine::Str(service_, ": ", max_, " ", items_, " wait for consent; the oldest are dropped"));
    }

    struct Decision {
        bool changed = false;
        std::size_t sent = 0, dropped = 0;
    };
    // The answer: Granted writes what waited in order, Refused drops it; Pending keeps waiting.
    template <class Write>
    Decision Decide(CollectionConsent consent, Write&& write) {
        Decision d;
        d.changed = consent_ != consent;
        consent_ = consent;
        if (consent == CollectionConsent::Pending) return d;
        overflowWarned_ = false;
        if (consent == CollectionConsent::Granted) {
            d.sent = waiting_.size();
            for (T& item : waiting_) write(std::move(item));
        } else {
            d.dropped = waiting_.size();
        }
        waiting_.clear();
        return d;
    }
    // Outside the caller's lock.
    void LogDecision(CollectionConsent consent, const Decision& d) const {
        if (!d.changed || consent == CollectionConsent::Pending) return;
        if (consent == CollectionConsent::Granted)
            engine::Log::Info(engine::Str(service_, ": collection granted; ", d.sent, " waiting ", items_, " sent"));
        else
            engine::Log::Info(engine::Str(service_, ": collection refused; ", d.dropped, " waiting ", items_, " dropped"));
    }

    void Reset() {
        waiting_.clear();
        consent_ = CollectionConsent::Pending;
        overflowWarned_ = false;
    }

private:
    const char* service_;
    const char* items_;
    std::size_t max_;
    std::deque<T> waiting_;
    CollectionConsent consent_ = CollectionConsent::Pending;
    bool overflowWarned_ = false;
};

} // namespace sdk
