#pragma once
// Stand-in for the user-consent service: a consent-information update, loading and showing the
// consent form when it is required, and whether ads may be requested. Every answer comes on the
// main thread from the pump, a scripted number of frames later (a form that is shown answers once
// its scripted time has passed, the time the player spends on it). A scripted silence never
// answers, as a hung service would.
#include <functional>
#include <optional>
#include <string>

namespace sdk {

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

struct ConsentFormError {
    int errorCode = 0;
    std::string message;
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

struct ConsentScript {
    std::optional<ConsentFormError> updateError;
    bool formRequired = true;                  // the update says a form must be shown
    std::optional<ConsentFormError> formError; // loading or showing the form fails
    bool canRequestAdsAfterForm = true;        // what the player's answer allows
    int updateFrames = 2;
    double formSeconds = 1.0;                  // real seconds the form stays up
    bool neverAnswer = false;                  // neither step ever answers
};

class ConsentInformation {
public:
    static void Update(ConsentRequestParameters parameters,
                       std::function<void(std::optional<ConsentFormError>)> onMainThread);
    static bool CanRequestAds();
    static ConsentStatus consentStatus();

    // --- tests ---
    static void Script(ConsentScript script);
    static int updateCalls();
    static int formsShown();
    static ConsentRequestParameters lastParameters();
    static void Reset();
};

class ConsentForm {
public:
    // Shows the form when the last update said it is required; answers at once (a frame later)
    // when it is not.
    static void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<ConsentFormError>)> onMainThread);
};

} // namespace sdk
