// The HUD's short feedback in the shipping store: toasts by id (one at a time, stretched in,
// held, faded, gone), the floating money deltas under the money and the self-hiding effects.
#include "tests/game/HudTestSupport.h"

#include "engine/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/TxtInforWrong.h"
#include "game/ui/UIMoney.h"
#include "game/ui/VFX.h"
#include "game/world/PanelShop.h"

#include <string>
#include <vector>

namespace hudtest {
namespace {

using namespace Tovanix;

// These tests ask the running store for a toast, a money change or an effect, then step the clock
// with h.Seconds and check what is on screen at chosen moments. What is showing is measured by
// counting the children of the HUD's spawn points, so an empty point means that the copy is really
// gone. While a toast is up, isCheckTxtInfor is set and further requests are dropped, so a test
// that wants another toast must first let the last one run out. Times add up over successive
// calls, and the notes beside them give the running total.
class Toast : public HudStoreTest {
protected:
    static int Toasts() { return hud().pointTxtInfor->childCount(); }
    // Takes the newest child, and gives null when nothing is showing, so callers check before they
    // use it.
    static TxtInforWrong* Shown() {
        engine::Transform* point = hud().pointTxtInfor.Get();
        return point->childCount() ? point->GetChild(point->childCount() - 1)->gameObject()->GetComponent<TxtInforWrong>()
                                   : nullptr;
    }
    static engine::Vector4 TemplateColour() { return hud().txtInforWrongPref->txtInfor->color(); }
    // The id is cast straight to an index, so -1 would become a huge one. That is why the table
    // names the text's id apart from the id asked for.
    static const std::string& Text(int id) { return gc().listTxtInfor[std::size_t(id)]; }
};

TEST_F(Toast, EachIdShowsItsTextAndOnlyTheErrorsAreRed) {
    struct Case {
        int id;
        int textOf;
        bool red;
    } cases[] = {
        {0, 0, true},  {1, 1, false}, {5, 5, true}, {16, 16, true},
        {-1, 0, false}, // no text of its own: id 0's, in the template's colour
        {99, 0, false},
    };
    Start();
    // The table reads texts up to id 16, so the list must reach that far before any case runs.
    ASSERT_GT(gc().listTxtInfor.size(), 16u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        hud().SpawnTxtInforWrong(c.id);
        TxtInforWrong* toast = Shown();
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->txtInfor->text(), Text(c.textOf));
        EXPECT_EQ(toast->txtInfor->color(), c.red ? toast->colorRed : TemplateColour());
        // The id is recorded as it was asked for: -1 and 99 stay as they are, although the text
        // shown is that of id 0.
        EXPECT_EQ(hud().lastToastId, c.id);
        // Longer than a toast lives, so the next case's request is not dropped for coming too
        // early.
        h.Seconds(1.8);
        EXPECT_EQ(Toasts(), 0);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Toast, StretchesInHoldsFadesAndIsGoneAfterOnePointSevenSeconds) {
    Start();
    hud().SpawnTxtInforWrong(1);
    TxtInforWrong* toast = Shown();
    ASSERT_NE(toast, nullptr);
    engine::Transform* t = toast->transform();
    EXPECT_FLOAT_EQ(t->localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(t->localScale().y, 1.0f) << "only its width stretches";
    EXPECT_TRUE(gc().isCheckTxtInfor);
    h.Seconds(0.2);
    EXPECT_GT(t->localScale().x, 0.5f);
    h.Seconds(0.2);
    EXPECT_FLOAT_EQ(t->localScale().x, 1.0f);
    h.Seconds(0.9); // 1.3 s: held
    EXPECT_FLOAT_EQ(toast->canvasGroup->alpha(), 1.0f);
    h.Seconds(0.2); // 1.5 s: fading
    EXPECT_GT(toast->canvasGroup->alpha(), 0.0f);
    EXPECT_LT(toast->canvasGroup->alpha(), 1.0f);
    EXPECT_TRUE(gc().isCheckTxtInfor);
    // The toast is gone after this step, so neither pointer to it may be used from here on; the
    // checks look at the spawn point and the flag instead.
    h.Seconds(0.25); // 1.75 s
    EXPECT_EQ(Toasts(), 0);
    EXPECT_FALSE(gc().isCheckTxtInfor);
}

TEST_F(Toast, OneAtATimeTheOthersAreDroppedButRecorded) {
    Start();
    hud().SpawnTxtInforWrong(1);
    h.Seconds(0.5);
    // Comes at 0.5 s, while the first toast is up, so only the id changes. The toast count below
    // stays at 1.
    hud().SpawnTxtInforWrong(5);
    EXPECT_EQ(hud().lastToastId, 5) << "asked for, though not shown";
    h.Seconds(1.1); // 1.6 s: the first still fades
    hud().SpawnTxtInforWrong(16);
    EXPECT_EQ(Toasts(), 1);
    EXPECT_EQ(Shown()->txtInfor->text(), Text(1));
    h.Seconds(0.2); // 1.8 s: it is gone, the next one shows
    EXPECT_EQ(Toasts(), 0);
    hud().SpawnTxtInforWrong(16);
    ASSERT_EQ(Toasts(), 1);
    EXPECT_EQ(Shown()->txtInfor->text(), Text(16));
}

TEST_F(Toast, HoweverAToastGoesTheNextOneCanShow) {
    Start();
    struct Case {
        const char* how;
        void (*end)(TxtInforWrong*);
    } cases[] = {
        {"destroyed early", [](TxtInforWrong* t) { engine::Destroy(t->gameObject()); }},
        {"its tweens killed", [](TxtInforWrong* t) { engine::Tweens::KillTweensOf(t->transform()); }},
    };
    // Both ways cut the toast short after one frame, before it could end by itself. A flag left
    // set by either would hold back every later toast, which the second request would reveal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        hud().SpawnTxtInforWrong(1);
        h.Frames(1);
        c.end(Shown());
        h.Seconds(2.0);
        EXPECT_FALSE(gc().isCheckTxtInfor);
        EXPECT_EQ(Toasts(), 0);
        hud().SpawnTxtInforWrong(5);
        EXPECT_EQ(Toasts(), 1);
        // Lets this toast run out, or the next case's request would be dropped and Shown would
        // return the wrong one.
        h.Seconds(2.0);
    }
}

TEST_F(Toast, AnEmptyTextListShowsNothing) {
    Start();
    gc().listTxtInfor.clear();
    hud().SpawnTxtInforWrong(0);
    EXPECT_EQ(Toasts(), 0);
    EXPECT_FALSE(gc().isCheckTxtInfor) << "nothing holds back the toasts once there are texts";
    EXPECT_EQ(hud().lastToastId, 0);
}

TEST_F(Toast, ItIsDrawnOverAWindowOpenedSinceTheHudWasMade) {
    Start();
    Tap("HUD/BtnShop");
    engine::Transform* point = hud().pointTxtInfor.Get();
    // Later siblings are drawn over earlier ones. The point has to start out below the catalogue,
    // otherwise the last check would not prove that the request moved it.
    ASSERT_LT(point->GetSiblingIndex(), hud().panelShop->transform()->GetSiblingIndex()) << "made before the catalogue";
    hud().SpawnTxtInforWrong(5);
    EXPECT_EQ(point->GetSiblingIndex(), point->parent()->childCount() - 1) << "drawn last, over the catalogue";
}

class FloatingMoney : public HudStoreTest {
protected:
    static int Floating() { return hud().pointSpawnMoney->childCount(); }
    static UIMoney* Last() {
        engine::Transform* t = hud().pointSpawnMoney.Get();
        return t->childCount() ? t->GetChild(t->childCount() - 1)->gameObject()->GetComponent<UIMoney>() : nullptr;
    }
};

TEST_F(FloatingMoney, GainsAndLossesReadAsTheyShouldAndAreGoneAfterOneAndAHalfSeconds) {
    engine::PlayerPrefs::SetFloat("SaveMoney", 100.0f); // not a first run: no starting gain
    // The sign stands before the dollar sign, and cents appear only when there are some: 12 reads
    // "+$12" and -3.5 reads "-$3.50".
    struct Case {
        float delta;
        const char* text;
        bool gain;
    } cases[] = {{12.0f, "+$12", true}, {-3.5f, "-$3.50", false}, {0.75f, "+$0.75", true}, {-20.0f, "-$20", false}};
    Start();
    ASSERT_EQ(Floating(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gc().UpdateMoney(c.delta);
        UIMoney* money = Last();
        ASSERT_NE(money, nullptr);
        EXPECT_EQ(money->txtMoney->text(), c.text);
        EXPECT_EQ(money->txtMoney->color(), c.gain ? gc().colorOutlineBlue : gc().colorOutlineRed);
        auto* rect = engine::RectTransform::Of(money->gameObject());
        auto* group = money->GetComponent<engine::CanvasGroup>();
        const float startY = rect->anchoredPosition().y;
        // 0.45 s falls just short of the half second before the fade. The next steps reach 1 s,
        // with the text still rising and fading, and 1.55 s, just after its end.
        h.Seconds(0.45);
        EXPECT_FLOAT_EQ(group->alpha(), 1.0f) << "the fade waits half a second";
        h.Seconds(0.55); // 1 s
        EXPECT_GT(rect->anchoredPosition().y, startY);
        EXPECT_LT(rect->anchoredPosition().y, UIMoney::kRiseToY);
        EXPECT_LT(group->alpha(), 1.0f);
        h.Seconds(0.55); // 1.55 s
        EXPECT_EQ(Floating(), 0) << "no copy is left behind";
    }
    gc().UpdateMoney(0.04f);
    EXPECT_EQ(Floating(), 0) << "too small a gain to show";
}

TEST_F(FloatingMoney, AnEffectStartedTwiceHidesFourSecondsAfterTheFirstStart) {
    Start();
    gc().SpawnVfx(0, 0.0f, 0.0f, 0.0f);
    engine::GameObject* fx = nullptr;
    // Keeps the last effect found, so the test relies on the one just spawned being the only one.
    for (auto* v : engine::FindObjectsOfType<VFX>()) fx = v->gameObject();
    ASSERT_NE(fx, nullptr);
    h.Seconds(2.0);
    // Started again at 2 s. The effect is still active at 3.9 s and hidden at 4.1 s, so the first
    // start's four seconds count; a timer begun afresh would have kept it up until 6 s.
    fx->GetComponent<VFX>()->ActiveObj();
    h.Seconds(1.9);
    EXPECT_TRUE(fx->activeSelf());
    h.Seconds(0.2);
    EXPECT_FALSE(fx->activeSelf());
}

} // namespace
} // namespace hudtest
