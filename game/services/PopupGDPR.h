#pragma once
// The first-run consent popup: two buttons, Agree and Disagree. The answer is stored (1 agree,
// 2 disagree) together with "showGDPR" = 1, so a popup closed without an answer comes back on the
// next launch; then the popup hides and the ad stack starts.
//
// The answer is what every data-collecting service and ad request obeys, in this launch and the
// later ones (ApplyAnswer): until there is one, analytics and attribution keep what they are sent
// in memory and ads are non-personalised; Agree writes what waited and lets collection go on;
// Disagree drops it, stops collection and keeps ads non-personalised.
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

    // The stored answer, kAgree or kDisagree; 0 when there is none. Any other stored value is
    // logged, kept, and counts as none.
    static int StoredAnswer();
    // Hands `answer` (kAgree, kDisagree or 0 for none yet) to analytics, attribution and the two
    // ad SDKs. Safe to repeat; main thread.
    static void ApplyAnswer(int answer);
    // ApplyAnswer(StoredAnswer()): run when the services object and the analytics manager wake,
    // so a stored answer holds from the first frame, before anything is sent.
    static void ApplyStoredAnswer();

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
