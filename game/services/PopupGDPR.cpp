/*
 * Turns a click on one of two buttons into a stored consent value and passes it to the ad,
 * analytics and attribution SDKs. Both clicks meet in Answer, which accepts the first one, saves
 * it, applies it and hides the popup before starting the ads. ApplyStoredAnswer reaches the same
 * ApplyAnswer from the preferences, without a click.
 */
#include "game/services/PopupGDPR.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/services/AdsController.h"
#include "game/services/AnalyticsManager.h"
#include "sdk/Analytics.h"
#include "sdk/Attribution.h"
#include "sdk/MediationAds.h"
#include "sdk/MobileAds.h"

int PopupGDPR::StoredAnswer() {
    const int stored = engine::PlayerPrefs::GetInt(kConsentAnswerKey, 0);
    if (stored == 0 || stored == kAgree || stored == kDisagree) return stored;
    engine::Log::Warning(engine::Str("PopupGDPR: the stored consent answer ", stored,
                                     " is neither agree nor disagree; data collection waits for an answer"));
    return 0;
}

void PopupGDPR::ApplyAnswer(int answer) {
    using sdk::CollectionConsent;
    const CollectionConsent consent = answer == kAgree      ? CollectionConsent::Granted
                                      : answer == kDisagree ? CollectionConsent::Refused
                                                            : CollectionConsent::Pending;
    // Read before the new consent is set, so CollectionGranted runs only on the change to Granted
    // and not when Agree is applied again.
    const bool wasGranted = sdk::Analytics::collectionConsent() == CollectionConsent::Granted;
    // The ad SDKs know no pending state: 0 is handed to them just like a refusal.
    sdk::MediationAds::SetHasUserConsent(answer == kAgree);
    sdk::MobileAds::SetNonPersonalizedAds(answer != kAgree);
    sdk::Analytics::SetCollectionConsent(consent);
    sdk::Attribution::SetCollectionConsent(consent);
    if (consent == CollectionConsent::Granted && !wasGranted)
        if (AnalyticsManager* analytics = AnalyticsManager::instance.load()) analytics->CollectionGranted();
}

void PopupGDPR::ApplyStoredAnswer() { ApplyAnswer(StoredAnswer()); }

void PopupGDPR::SetUp() {
    // Dropping earlier listeners first keeps a second SetUp from making one click call the handler
    // twice.
    StopListening();
    answered_ = false;
    if (btnAgree) agreeListener_ = btnAgree->onClick().AddListener([this] { OnClickAgree(); });
    if (btnNoAgree) noAgreeListener_ = btnNoAgree->onClick().AddListener([this] { OnClikNoAgree(); });
    if (!btnAgree || !btnNoAgree) engine::Log::Warning("PopupGDPR: a consent button is missing");
}

void PopupGDPR::OnClickAgree() { Answer(kAgree); }
void PopupGDPR::OnClikNoAgree() { Answer(kDisagree); }

void PopupGDPR::Answer(int value) {
    // Later clicks change nothing until SetUp clears the flag.
    if (answered_) return;
    answered_ = true;
    StopListening();
    // Only an answer marks the popup as done: one closed unanswered must come back next time.
    engine::PlayerPrefs::SetInt(kConsentAnswerKey, value);
    engine::PlayerPrefs::SetInt(kShowGDPRKey, 1);
    engine::PlayerPrefs::Save();
    ApplyAnswer(value); // before InitStart: the first ad requests carry it
    gameObject()->SetActive(false);
    if (AdsController::instance) AdsController::instance->InitStart();
}

void PopupGDPR::StopListening() {
    // An id of 0 means not listening; the ids are cleared even when a button is gone.
    if (agreeListener_ && btnAgree) btnAgree->onClick().RemoveListener(agreeListener_);
    if (noAgreeListener_ && btnNoAgree) btnNoAgree->onClick().RemoveListener(noAgreeListener_);
    agreeListener_ = noAgreeListener_ = 0;
}
