#pragma once
// The first-run consent popup: two buttons, Agree and Disagree. The answer is stored (1 agree,
// 2 disagree) together with "showGDPR" = 1, so a popup closed without an answer comes back on the
// next launch; then the popup hides and the ad stack starts.
//
// The popup is kept across scene changes with the services object: the player may answer after
// the game scene has replaced the loading scene.
#include "engine/Component.h"
#include "engine/ui/Selectable.h"

class PopupGDPR : public engine::Component {
    ENGINE_COMPONENT(PopupGDPR)

    static constexpr const char* kShowGDPRKey = "showGDPR";
    static constexpr const char* kConsentAnswerKey = "gdpr_consent_answer";
    static constexpr int kAgree = 1;
    static constexpr int kDisagree = 2;

    engine::Ref<engine::Button> btnAgree;
    engine::Ref<engine::Button> btnNoAgree;

    // Listens to the two buttons (again after a second call, never twice).
    void SetUp();
    void OnClickAgree();
    void OnClikNoAgree();

    bool answered() const { return answered_; }

private:
    void Answer(int value);
    void StopListening();

    int agreeListener_ = 0;
    int noAgreeListener_ = 0;
    bool answered_ = false;
};
