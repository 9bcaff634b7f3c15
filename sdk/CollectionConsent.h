#pragma once
// What the player allows the data-collecting services (analytics, attribution) to do. A new process
// knows nothing: Pending, under which what is sent waits in memory for the answer.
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

} // namespace sdk
