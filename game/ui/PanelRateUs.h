#pragma once
// The rate-us prompt of the third day. The first star tapped is the rating; Submit with four
// stars or more asks the platform for its in-app review (the store page when that fails), a
// lower rating is only recorded; Later records nothing.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "game/ui/PopupPanel.h"

#include <string>
#include <vector>

namespace Tovanix {

class BtnStarRateUs;

class PanelRateUs final : public PopupPanel {
    ENGINE_COMPONENT(PanelRateUs)

    static constexpr int kReviewFrom = 4; // the lowest rating that asks for the review
    static constexpr const char* kStorePage = "market://details?id=";
    static constexpr float kLaterDelay = 0.2f; // after the body has popped in

    engine::Ref<engine::Button> btnSubmit;
    engine::Ref<engine::Button> btnLater; // also the popup's way out
    std::vector<engine::Ref<BtnStarRateUs>> btnStarRateUs;
    std::vector<engine::Ref<engine::GameObject>> listStar; // the filled picture of each star, same order
    bool isShowRate = false; // the review is under way (cleared once it was shown)
    int idRate = 0;          // the rating tapped, 0 before any

    // Pops the body in, then the two buttons. The stars keep what they showed.
    void OpenPanel() override;
    // A star was tapped: its rating is kept, the stars up to it fill and none takes taps again.
    void OnClickRateUs(int id);
    void OnclickSubmit();
    void OnClickLater();
    void OnClickExit() override { OnClickLater(); }

    // Starts the review once; it runs on after the popup is hidden.
    void ShowRateGoogle();
    // Records the rating; the return to the game shows no app-open ad.
    static void NormalRate();
    // The same, then the app's store page.
    static void StoreRate();
    static std::string StorePage();

    void Awake() override;

private:
    void LockStars();
    // Request, then launch; each answer comes on a later frame, to a popup that may be hidden
    // or gone, so nothing here runs on the popup's own routines.
    static void ShowRateNative(engine::Ref<PanelRateUs> panel);
};

} // namespace Tovanix
