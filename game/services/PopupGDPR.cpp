#include "game/services/PopupGDPR.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/services/AdsController.h"

void PopupGDPR::SetUp() {
    StopListening();
    answered_ = false;
    if (btnAgree) agreeListener_ = btnAgree->onClick().AddListener([this] { OnClickAgree(); });
    if (btnNoAgree) noAgreeListener_ = btnNoAgree->onClick().AddListener([this] { OnClikNoAgree(); });
    if (!btnAgree || !btnNoAgree) engine::Log::Warning("PopupGDPR: a consent button is missing");
}

void PopupGDPR::OnClickAgree() { Answer(kAgree); }
void PopupGDPR::OnClikNoAgree() { Answer(kDisagree); }

void PopupGDPR::Answer(int value) {
    if (answered_) return;
    answered_ = true;
    StopListening();
    // Only an answer marks the popup as done: one closed unanswered must come back next time.
    engine::PlayerPrefs::SetInt(kConsentAnswerKey, value);
    engine::PlayerPrefs::SetInt(kShowGDPRKey, 1);
    engine::PlayerPrefs::Save();
    gameObject()->SetActive(false);
    if (AdsController::instance) AdsController::instance->InitStart();
}

void PopupGDPR::StopListening() {
    if (agreeListener_ && btnAgree) btnAgree->onClick().RemoveListener(agreeListener_);
    if (noAgreeListener_ && btnNoAgree) btnNoAgree->onClick().RemoveListener(noAgreeListener_);
    agreeListener_ = noAgreeListener_ = 0;
}
