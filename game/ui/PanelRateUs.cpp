/*
 * Collects a star rating and routes it on submit. OnClickRateUs stores the rating and locks the
 * stars; OnclickSubmit sends ratings from kReviewFrom up to the in-app review, only records lower
 * ones, and then closes the popup. The review runs through two nested callbacks, and a failure in
 * either falls back to StoreRate, which opens the store page.
 */
#include "game/ui/PanelRateUs.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/TextFormat.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/services/Config.h"
#include "game/ui/BtnStarRateUs.h"
#include "sdk/Review.h"
#include "sdk/UrlOpener.h"

namespace Tovanix {

void PanelRateUs::Awake() {
    PopupPanel::Awake(); // the exit button: Later
    if (engine::Button* b = btnSubmit.Get()) b->onClick().AddListener([this] { OnclickSubmit(); });
    // When btnLater is also the exit button, PopupPanel::Awake has already wired it, and a second
    // listener would run the closing twice.
    if (engine::Button* b = btnLater.Get(); b && btnLater != btnExit) b->onClick().AddListener([this] { OnClickLater(); });
}

void PanelRateUs::OpenPanel() {
    PopupPanel::OpenPanel();
    for (engine::Button* b : {btnLater.Get(), btnSubmit.Get()}) {
        if (!b) continue;
        engine::Transform* t = b->transform();
        engine::Tweens::KillTweensOf(t);
        t->SetLocalScale(engine::Vector3(0.0f));
        // Both buttons wait kPopSeconds, and Later follows kLaterDelay after Submit.
        const float delay = kPopSeconds + (b == btnLater.Get() ? kLaterDelay : 0.0f);
        engine::Tweens::Scale(t, 1.0f, kPopSeconds).SetDelay(delay).SetEase(engine::Ease::OutBack);
    }
}

void PanelRateUs::OnClickRateUs(int id) {
    // Kept for OnclickSubmit, which picks its route from it. A rating of 3 leaves pictures 0, 1
    // and 2 at full scale and shrinks the others to zero.
    idRate = id;
    // Ratings count from 1: picture k (from 0) is filled for a rating above k.
    for (std::size_t k = 0; k < listStar.size(); ++k)
        if (engine::GameObject* star = listStar[k].Get())
            star->transform()->SetLocalScale(engine::Vector3(int(k) < id ? 1.0f : 0.0f));
    // The first tap is final, since the stars cannot be pressed after it.
    LockStars();
}

void PanelRateUs::LockStars() {
    for (auto& ref : btnStarRateUs)
        if (BtnStarRateUs* star = ref.Get(); star && star->btn) star->btn->SetInteractable(false);
}

void PanelRateUs::OnclickSubmit() {
    LockStars();
    if (idRate >= kReviewFrom) ShowRateGoogle();
    else NormalRate();
    PopupPanel::OnClickExit();
}

void PanelRateUs::OnClickLater() {
    LockStars();
    PopupPanel::OnClickExit();
}

void PanelRateUs::ShowRateGoogle() {
    // Keeps a repeated submit from starting a second request; the flag is cleared once a review
    // flow has launched.
    if (isShowRate) return;
    isShowRate = true;
    engine::Log::Info(engine::Str("rate us: ", idRate, " stars, asking for the in-app review"));
    ShowRateNative(engine::Ref<PanelRateUs>(this));
}

void PanelRateUs::ShowRateNative(engine::Ref<PanelRateUs> panel) {
    // Both calls come before the request, so they happen even when no callback arrives.
    Config::ActiveShowPopupRate();
    Config::SetRate();
    // The callbacks hold a Ref because the popup may be gone before the answer comes.
    sdk::Review::RequestReviewFlow([panel](bool ok, sdk::ReviewInfo info) {
        if (!ok) {
            StoreRate();
            return;
        }
        sdk::Review::LaunchReviewFlow(info, [panel](bool launched) {
            if (!launched) {
                StoreRate();
                return;
            }
            Config::SetRate();
            Config::ActiveShowPopupRate();
            if (PanelRateUs* p = panel.Get()) p->isShowRate = false;
        });
    });
}

void PanelRateUs::NormalRate() {
    Config::SetRate();
    Config::ActiveShowPopupRate();
}

std::string PanelRateUs::StorePage() { return kStorePage + engine::Application::identifier(); }

void PanelRateUs::StoreRate() {
    // Recorded first, so the rating counts even when the page cannot be opened.
    NormalRate();
    if (!sdk::UrlOpener::Open(StorePage())) engine::Log::Warning("rate us: the store page could not be opened");
}

} // namespace Tovanix
