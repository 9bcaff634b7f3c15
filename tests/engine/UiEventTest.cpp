// Pointer events: what a press hits, capture, drags, clicks, and the widgets that use them.
#include "engine/ui/Ui.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace engine;

// Half of the 1920 by 1080 screen set by World. An element made at position {0, 0} with the
// default size of 200 by 100 covers x 860..1060 and y 490..590 around it; y grows upwards.
const Vector2 kCentre{960, 540};

// Writes down every pointer event it gets.
struct Recorder : Component,
                  IPointerEnterHandler,
                  IPointerExitHandler,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler {
    ENGINE_COMPONENT(Recorder)
    std::vector<std::string> events;
    // Runs parallel to events: entry i is the pointer that caused events[i].
    std::vector<int> ids;
    // Sum of the deltas of the drag events alone, so movement before a drag begins is not in it.
    Vector2 dragged{0.0f};
    std::function<void(const std::string&)> hook;

    // The event is stored before the hook runs. A hook that hides or destroys this element
    // therefore still leaves the event that triggered it in the list.
    void Note(const std::string& what, const PointerEventData& e) {
        events.push_back(what);
        ids.push_back(e.pointerId);
        if (hook) hook(what);
    }
    void OnPointerEnter(PointerEventData& e) override { Note("enter", e); }
    void OnPointerExit(PointerEventData& e) override { Note("exit", e); }
    void OnPointerDown(PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("beginDrag", e); }
    void OnDrag(PointerEventData& e) override {
        Note("drag", e);
        dragged += e.delta;
    }
    void OnEndDrag(PointerEventData& e) override { Note("endDrag", e); }
    bool Has(const std::string& what) const { return std::find(events.begin(), events.end(), what) != events.end(); }
};

// Warnings land here instead of on stderr.
using testsupport::LogCapture;

// One scene: a canvas and buttons that count their clicks by name.
struct World {
    // Declared first, so the engine is already built when the constructor body creates the canvas,
    // and it is destroyed after the click counts.
    Engine e;
    GameObject* canvas;
    // Filled by the listeners from Make. Reading a missing name with [] adds a zero entry, which
    // Clicked leaves out.
    std::map<std::string, int> clicks;

    // The size is set before the canvas is made, because the pixel positions used in the tests are
    // worked out for 1920 by 1080.
    World() {
        Screen::SetSize(1920, 1080);
        canvas = Ui::CreateCanvas("Canvas");
    }
    Button* Make(const std::string& name, Transform* parent = nullptr, Vector2 pos = {0, 0},
                 Vector2 size = {200, 100}) {
        Button* b = Ui::CreateButton(name, parent ? parent : canvas->transform(), pos, size);
        // The listener keeps a pointer to this World and its own copy of the name, so a World must
        // stay where it was built for as long as its buttons can be clicked. It is also the first
        // listener on the button, ahead of those a test adds.
        b->onClick().AddListener([this, name] { ++clicks[name]; });
        return b;
    }
    // Down and up at the same point with no move between them, so no drag can start and a click
    // depends on what lies under p.
    void Tap(Vector2 p, int id = 0) {
        EventSystem::current().PointerDown(id, p);
        EventSystem::current().PointerUp(id, p);
    }
    // Joins the names that fired at least once. The map is sorted, so the text does not depend on
    // click order: B and then A still gives "A,B". No click gives an empty string.
    std::string Clicked() const {
        std::string out;
        for (auto& [name, n] : clicks)
            if (n) out += (out.empty() ? "" : ",") + name;
        return out;
    }
};

// The hit and the click are checked apart because they can differ: a label may be what is hit
// while its parent button fires, or a button may be hit and nothing fire.
struct OverlapCase {
    const char* name;
    std::function<void(World&)> build; // A underneath, B on top unless the case says otherwise
    const char* hit;                   // what WhatIsAt names at the centre ("" for nothing)
    const char* clicked;               // which buttons fired
};

// Each case builds overlapping elements at the centre and compares both the raw hit and the button
// that fires. Where a case has A and B, B would win by default, so an answer of "A" shows that the
// press went through B.
TEST(UiHitTest, TopmostEligibleElementTakesThePress) {
    const OverlapCase cases[] = {
        {"later sibling on top", [](World& w) { w.Make("A"); w.Make("B"); }, "B", "B"},
        {"sibling order changed",
         [](World& w) {
             Button* a = w.Make("A");
             w.Make("B");
             // Later siblings lie on top, so moving A to the end reverses the order in which the
             // two were made.
             a->transform()->SetAsLastSibling();
         },
         "A", "A"},
        {"child over its parent", [](World& w) { w.Make("B", w.Make("A")->transform()); }, "B", "B"},
        {"a child without a handler passes it to its parent",
         [](World& w) { Ui::Create<Image>("Label", w.Make("A")->transform()); }, "Label", "A"},
        {"raycast target off lets it through",
         [](World& w) {
             w.Make("A");
             w.Make("B")->image()->SetRaycastTarget(false);
         },
         "A", "A"},
        {"disabled image lets it through",
         [](World& w) {
             w.Make("A");
             w.Make("B")->image()->SetEnabled(false);
         },
         "A", "A"},
        {"inactive element lets it through",
         [](World& w) {
             w.Make("A");
             w.Make("B")->gameObject()->SetActive(false);
         },
         "A", "A"},
        {"group that does not block raycasts lets it through",
         [](World& w) {
             w.Make("A");
             w.Make("B")->gameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
         },
         "A", "A"},
        {"a child group ignoring its parents blocks again",
         [](World& w) {
             w.Make("A");
             GameObject* panel = Ui::CreateElement("Panel", w.canvas->transform(), {}, {400, 400});
             // The panel's group alone would let the press through to A. B's own group ignores its
             // parents and still blocks, so B is hit again.
             panel->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
             w.Make("B", panel->transform())->gameObject()->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
         },
         "B", "B"},
        {"invisible group still takes taps",
         [](World& w) {
             w.Make("A");
             // Alpha affects how the group looks, not what it catches: B is hit and clicked even
             // when fully transparent.
             w.Make("B")->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.0f);
         },
         "B", "B"},
        {"non-interactable button swallows the tap",
         [](World& w) {
             w.Make("A");
             // B still catches the press and does nothing with it. The press must not fall through
             // to A, which is why the expected click list is empty.
             w.Make("B")->SetInteractable(false);
         },
         "B", ""},
        {"non-interactable group swallows the tap",
         [](World& w) {
             w.Make("A");
             w.Make("B")->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
         },
         "B", ""},
        {"higher sorting order wins though made first",
         [](World& w) {
             // B is made before A, yet order 5 on its canvas puts it above the button on the
             // default canvas.
             GameObject* top = Ui::CreateCanvas("Top", RenderMode::ScreenSpaceOverlay, 5);
             w.Make("B", top->transform());
             w.Make("A");
         },
         "B", "B"},
        {"disabled canvas lets it through",
         [](World& w) {
             GameObject* top = Ui::CreateCanvas("Top", RenderMode::ScreenSpaceOverlay, 5);
             w.Make("B", top->transform());
             w.Make("A");
             top->GetComponent<Canvas>()->SetEnabled(false);
         },
         "A", "A"},
        {"masked away part lets it through",
         [](World& w) {
             w.Make("A");
             // The view covers x 1210..1310. B sits 300 to the left of it, at x 860..1060, so its
             // rectangle contains the centre but the mask cuts that part away.
             GameObject* view = Ui::CreateElement("View", w.canvas->transform(), {300, 0}, {100, 100});
             view->AddComponent<RectMask>();
             w.Make("B", view->transform(), {-300, 0}); // over the centre, outside its mask
         },
         "A", "A"},
        {"nothing there", [](World& w) { w.Make("A", nullptr, {600, 300}); }, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new World per case keeps buttons, groups and click counts of one case out of the next.
        World w;
        c.build(w);
        GameObject* hit = UiTest::WhatIsAt(kCentre);
        // A null hit becomes an empty string, which is how the table spells "nothing".
        EXPECT_EQ(hit ? hit->name() : std::string(), c.hit);
        w.Tap(kCentre);
        EXPECT_EQ(w.Clicked(), c.clicked);
        EXPECT_EQ(EventSystem::current().IsPointerOverUI(0), false); // a lifted touch is nowhere
    }
}

// Checks that screen points are mapped onto a canvas in the world through its matrix. Projecting
// known world points to pixels with the same matrix gives the places to tap.
TEST(UiHitTest, WorldCanvasIsHitThroughItsViewProjection) {
    World w;
    GameObject* go = Ui::CreateCanvas("Bubble", RenderMode::WorldSpace);
    go->GetComponent<RectTransform>()->SetSizeDelta({200, 100});
    // At a scale of 0.01 the 200 by 100 canvas is 2 by 1 world units, centred on (0, 1, 0). Tag,
    // 50 canvas units to the right, is then at world x 0.5.
    go->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
    go->transform()->SetPosition({0, 1, 0});
    w.Make("Back", go->transform(), {0, 0}, {200, 100});
    w.Make("Tag", go->transform(), {50, 0}, {20, 20});

    // Ten units in front of the canvas and level with its middle, so the canvas centre projects to
    // the screen centre.
    const Vector3 eye{0, 1, -10};
    Matrix4 vp = glm::perspectiveLH_NO(glm::radians(60.0f), 1920.0f / 1080.0f, 0.3f, 1000.0f) *
                 glm::lookAtLH(eye, Vector3(0, 1, 0), Vector3(0, 1, 0));
    // Without a view the canvas cannot be hit.
    EXPECT_EQ(UiTest::WhatIsAt(kCentre), nullptr);
    go->GetComponent<Canvas>()->SetViewProjection(vp);

    // Divides by w to get -1..1, moves that to 0..1 and scales it to pixels. One world unit at
    // this distance is about 93.5 pixels, so x 0.5 lands near 1006.8 and x 1.2 near 1072.2, beyond
    // the canvas edge near 1053.5.
    auto project = [&](Vector3 world) {
        Vector4 clip = vp * Vector4(world, 1.0f);
        return (Vector2(clip) / clip.w * 0.5f + Vector2(0.5f)) * Vector2(1920, 1080);
    };
    Vector2 tag = project({0.5f, 1, 0});
    // Guards the test itself: if the projected tag were close to the centre, the checks for Back
    // and Tag would not be looking at different places.
    ASSERT_GT(tag.x, kCentre.x + 10);
    EXPECT_EQ(UiTest::WhatIsAt(kCentre)->name(), "Back");
    // Back covers this point too; Tag was made later and lies on top of it.
    EXPECT_EQ(UiTest::WhatIsAt(tag)->name(), "Tag");
    EXPECT_EQ(UiTest::WhatIsAt(project({1.2f, 1, 0})), nullptr); // past the canvas edge
    w.Tap(tag);
    EXPECT_EQ(w.Clicked(), "Tag");

    // Screen-space canvases draw over world ones.
    w.Make("Hud");
    EXPECT_EQ(UiTest::WhatIsAt(kCentre)->name(), "Hud");

    // A canvas behind the view is not there.
    UiTest::FindAny("Canvas/Hud")->SetActive(false);
    EXPECT_EQ(UiTest::WhatIsAt(tag)->name(), "Tag");
    // The eye stays put and looks the other way. Both x and w change sign for the tag, so the
    // division by w gives the very same pixel as before. A hit test that did not reject points
    // behind the view would still find Tag here.
    go->GetComponent<Canvas>()->SetViewProjection(
        glm::perspectiveLH_NO(glm::radians(60.0f), 1920.0f / 1080.0f, 0.3f, 1000.0f) *
        glm::lookAtLH(eye, eye - Vector3(0, 0, 1), Vector3(0, 1, 0)));
    EXPECT_EQ(UiTest::WhatIsAt(tag), nullptr);
}

// Gives each test its own World and the event system. Tests send raw pointer events through es and
// read the outcome from recorders, widgets or the click counts in w.
class UiEventTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetSize(1920, 1080); }

    World w;
    // Declared after w, so it is looked up once the World is built.
    EventSystem& es = EventSystem::current();

    // The Image gives the element something to be hit on, and the Recorder beside it receives the
    // events. With no Button there, nothing else on the element reacts to the press.
    Recorder* MakeRecorder(const std::string& name, Transform* parent = nullptr, Vector2 pos = {0, 0},
                           Vector2 size = {200, 100}) {
        auto* img = Ui::Create<Image>(name, parent ? parent : w.canvas->transform(), pos, size);
        return img->gameObject()->AddComponent<Recorder>();
    }
};

// The pressed element owns the pointer until the release. Moves and the up reach it even far
// outside its rectangle, while hover is tracked separately and ends as soon as the pointer leaves.
TEST_F(UiEventTest, PressedElementKeepsTheDragAndTheUpWhereverThePointerGoes) {
    Recorder* r = MakeRecorder("Stick");
    es.PointerDown(3, kCentre);
    es.PointerMove(3, kCentre + Vector2(4, 0)); // under the drag threshold
    EXPECT_FALSE(r->Has("beginDrag"));
    es.PointerMove(3, {1500, 900});
    es.PointerMove(3, {1800, 100}); // far outside it
    es.PointerUp(3, {1800, 100});
    // Leaving it (the hover) is seen before the drag that the same move makes.
    const std::vector<std::string> expected = {"enter", "down", "exit", "beginDrag", "drag", "drag", "up", "endDrag"};
    // One exact list fixes the order. The up comes before endDrag, and there is no second exit at
    // the release because the pointer had already left.
    EXPECT_EQ(r->events, expected);
    for (int id : r->ids) EXPECT_EQ(id, 3);
    // Deltas are in pixels; the drags add up to where the finger went after the threshold.
    EXPECT_EQ(r->dragged, Vector2(1800, 100) - (kCentre + Vector2(4, 0)));
    EXPECT_FALSE(r->Has("click"));
}

// What decides is where the pointer is at the release, not where it went in between. A covers x
// 560..760 and B covers x 1160..1360.
TEST_F(UiEventTest, ClickNeedsTheUpOverThePressedElement) {
    Button* a = w.Make("A", nullptr, {-300, 0});
    w.Make("B", nullptr, {300, 0});
    // Pressed on A, released on B: neither clicks, A lets go.
    es.PointerDown(0, {660, 540});
    EXPECT_EQ(a->currentState(), Selectable::SelectionState::Pressed);
    es.PointerUp(0, {1260, 540});
    EXPECT_EQ(w.Clicked(), "");
    EXPECT_EQ(a->currentState(), Selectable::SelectionState::Normal);
    // Off and back on before the release: a click.
    es.PointerDown(0, {660, 540});
    // Far outside A and back again. The button stays the pressed element throughout, so the
    // release over it completes the click.
    es.PointerMove(0, {1000, 1000});
    es.PointerMove(0, {665, 545});
    es.PointerUp(0, {665, 545});
    EXPECT_EQ(w.Clicked(), "A");
}

// Interleaves the events of two pointers to show that each has its own press, drag and delta.
// Lifting finger 1 must neither end nor move the drag of finger 0.
TEST_F(UiEventTest, TwoFingersWorkTwoElementsApart) {
    Recorder* stick = MakeRecorder("Stick", nullptr, {-600, -300}, {300, 300});
    w.Make("Jump", nullptr, {600, -300});
    es.PointerDown(0, {360, 240});
    es.PointerMove(0, {400, 240});
    es.PointerDown(1, {1560, 240});
    es.PointerMove(0, {420, 250});
    es.PointerUp(1, {1560, 240});
    es.PointerMove(0, {430, 250});
    EXPECT_EQ(w.Clicked(), "Jump");
    EXPECT_TRUE(es.IsPointerDown(0));
    // Moves of (40, 0), (20, 10) and (10, 0), with the tap of finger 1 in between.
    EXPECT_EQ(stick->dragged, Vector2(70, 10)); // the move past the threshold counts too
    for (int id : stick->ids) EXPECT_EQ(id, 0);
    es.PointerUp(0, {430, 250});
    // The finger is lifted while still over the stick. A lifted touch hovers nowhere, so the exit
    // comes last, after the up and the end of the drag.
    EXPECT_EQ(stick->events.back(), "exit");
}

// Entering a child does not leave its parent. The panel covers x 660..1260 and the item x
// 1110..1210, so the second move is inside both and the last one is outside both; each sees one
// enter and one exit.
TEST_F(UiEventTest, MouseHoverEntersAndExitsAlongTheHierarchy) {
    Recorder* parent = MakeRecorder("Panel", nullptr, {0, 0}, {600, 400});
    Recorder* child = MakeRecorder("Item", parent->transform(), {200, 0}, {100, 100});
    es.PointerMove(EventSystem::kMouse, kCentre);
    es.PointerMove(EventSystem::kMouse, {1160, 540}); // into the child: the panel stays entered
    EXPECT_TRUE(es.IsPointerOverUI());
    es.PointerMove(EventSystem::kMouse, {100, 100});
    EXPECT_FALSE(es.IsPointerOverUI());
    EXPECT_EQ(parent->events, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(child->events, (std::vector<std::string>{"enter", "exit"}));
}

// The event system must cope with the pressed element going inactive or away in the middle of a
// press, as handlers in a game do this freely.
TEST_F(UiEventTest, HandlersThatDestroyOrHideTheirElementAreSafe) {
    Recorder* hides = MakeRecorder("Hides", nullptr, {-300, 0});
    hides->hook = [hides](const std::string& what) {
        if (what == "down") hides->gameObject()->SetActive(false);
    };
    Recorder* destroys = MakeRecorder("Destroys", nullptr, {300, 0});
    destroys->hook = [destroys](const std::string& what) {
        // Unlike the hiding case the object itself goes away, so after the tick below the recorder
        // pointer may not be read any more; the test checks what is at that spot instead.
        if (what == "down") Destroy(destroys->gameObject());
    };
    es.PointerDown(0, {660, 540});
    es.PointerUp(0, {660, 540});
    EXPECT_EQ(hides->events, (std::vector<std::string>{"enter", "down"})); // an inactive element gets nothing more

    es.PointerDown(1, {1260, 540});
    w.e.Tick(1.0f / 60.0f); // the element is gone now, while still pressed
    es.PointerMove(1, {1300, 560});
    es.PointerUp(1, {1300, 560});
    EXPECT_EQ(UiTest::WhatIsAt({1260, 540}), nullptr);

    // A button whose click closes its own panel.
    GameObject* panel = Ui::CreateElement("Panel", w.canvas->transform(), {}, {400, 400});
    Button* close = w.Make("Close", panel->transform());
    // Added after the counting listener from Make, so the click is counted first and then the
    // panel is switched off around the button that is still handling it.
    close->onClick().AddListener([panel] { panel->SetActive(false); });
    w.Tap(kCentre);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(w.clicks["Close"], 1);
}

// Changes the listener list from inside a running click. The list starts as the counter, self,
// second, other; the rule is that removals count at once and additions from the next click on.
TEST_F(UiEventTest, ListenersMayRemoveThemselvesWhileTheClickRuns) {
    Button* b = w.Make("B");
    std::vector<std::string> calls;
    // Captured by reference because each id is known only when AddListener returns, after the
    // lambda that uses it has been made.
    int self = 0, other = 0;
    self = b->onClick().AddListener([&] {
        calls.push_back("self");
        // The lambda goes on using b and calls after removing itself, so the event has to keep a
        // running listener alive until it returns.
        b->onClick().RemoveListener(self);
        b->onClick().AddListener([&] { calls.push_back("added"); }); // waits for the next click
    });
    b->onClick().AddListener([&] {
        calls.push_back("second");
        // Runs again on the second tap, when that id is already gone. Removing an unknown id must
        // do no harm.
        b->onClick().RemoveListener(other); // removed before its turn: skipped
    });
    other = b->onClick().AddListener([&] { calls.push_back("other"); });
    w.Tap(kCentre);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "second"}));
    calls.clear();
    w.Tap(kCentre);
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "added"}));
    EXPECT_EQ(w.clicks["B"], 2);
    // This also drops the counting listener from Make, so the count stays at 2 after a third tap.
    b->onClick().RemoveAllListeners();
    w.Tap(kCentre);
    EXPECT_EQ(w.clicks["B"], 2);
    // A copy starts without listeners: they would point at the original.
    Button* copy = Instantiate(b)->GetComponent<Button>();
    EXPECT_EQ(copy->onClick().listenerCount(), 0);
}

// The state is shown in the image's tint, which is kept apart from its colour. That is why the
// blue set here is still unchanged at the end, after every state has been through.
TEST_F(UiEventTest, ColourTintFollowsTheStateOnTheTargetImage) {
    Button* b = w.Make("B");
    b->image()->SetColor({0, 0, 1, 1}); // the game's own colour is never touched
    const ColorBlock& c = b->colors();
    EXPECT_EQ(b->image()->tint(), c.normalColor);
    es.PointerMove(EventSystem::kMouse, kCentre);
    EXPECT_EQ(b->image()->tint(), c.highlightedColor);
    es.PointerDown(EventSystem::kMouse, kCentre);
    EXPECT_EQ(b->image()->tint(), c.pressedColor);
    es.PointerUp(EventSystem::kMouse, kCentre);
    b->SetInteractable(false);
    // The button's own switch shows at once, without a tick. The group's switch further down is
    // seen when the engine ticks.
    EXPECT_EQ(b->image()->tint(), c.disabledColor);
    b->SetInteractable(true);
    // A canvas group turning non-interactable shows within the frame.
    b->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
    w.e.Tick(1.0f / 60.0f);
    EXPECT_EQ(b->image()->tint(), c.disabledColor);
    EXPECT_EQ(b->image()->color(), Vector4(0, 0, 1, 1));

    b->SetTransition(Selectable::Transition::SpriteSwap);
    b->SetSpriteState({"spr_Hover", "spr_Down", "spr_Gray"});
    // Leaving the colour transition must put the tint back to white, or the swapped sprite would
    // be drawn in the disabled colour. The button is still disabled through its group, so the
    // third sprite shows.
    EXPECT_EQ(b->image()->tint(), Vector4(1.0f));
    EXPECT_EQ(b->image()->activeSprite()->name, "spr_Gray");
}

// The steps run in order on one slider: each starts from the value and range the previous one left
// behind.
struct SliderStep {
    const char* what;
    std::function<void(Slider&)> act;
    std::optional<float> fired; // the value reported, or nothing
    float value;                // afterwards
};

// The listener must hear about a change of the final value, after clamping and rounding, and not
// about each call. For instance SetValue(5) on a slider already at its maximum of 1 reports
// nothing.
TEST_F(UiEventTest, SliderReportsOnlyRealChanges) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // Placed before the slider is made, so the count at the end covers warnings from its creation
    // as well as from the steps.
    LogCapture log;
    auto* s = Ui::Create<Slider>("Price", w.canvas->transform(), {}, {400, 40});
    std::vector<float> fired;
    s->onValueChanged().AddListener([&](float v) { fired.push_back(v); });
    const SliderStep steps[] = {
        {"a new value", [](Slider& s) { s.SetValue(0.5f); }, 0.5f, 0.5f},
        {"the same value", [](Slider& s) { s.SetValue(0.5f); }, std::nullopt, 0.5f},
        {"above the maximum is clamped", [](Slider& s) { s.SetValue(2.0f); }, 1.0f, 1.0f},
        {"clamped to where it already is", [](Slider& s) { s.SetValue(5.0f); }, std::nullopt, 1.0f},
        {"a lower maximum moves it", [](Slider& s) { s.SetMaxValue(0.8f); }, 0.8f, 0.8f},
        {"a minimum below it does not", [](Slider& s) { s.SetMinValue(0.2f); }, std::nullopt, 0.8f},
        {"without notify", [](Slider& s) { s.SetValueWithoutNotify(0.3f); }, std::nullopt, 0.3f},
        {"a higher minimum moves it", [](Slider& s) { s.SetMinValue(0.5f); }, 0.5f, 0.5f},
        {"normalized", [](Slider& s) { s.SetNormalizedValue(1.0f); }, 0.8f, 0.8f},
        {"whole numbers round what is there",
         [](Slider& s) {
             // The range is widened first, so 0.8 stays within it and neither call reports.
             // Switching to whole numbers then rounds 0.8 to 1, which is the single report
             // expected.
             s.SetMaxValue(10.0f);
             s.SetMinValue(0.0f);
             s.SetWholeNumbers(true);
         },
         1.0f, 1.0f},
        {"rounded", [](Slider& s) { s.SetValue(3.4f); }, 3.0f, 3.0f},
        {"rounds to the same", [](Slider& s) { s.SetValue(3.2f); }, std::nullopt, 3.0f},
        {"rounds up", [](Slider& s) { s.SetValue(3.6f); }, 4.0f, 4.0f},
        {"NaN is refused", [&](Slider& s) { s.SetValue(kNaN); }, std::nullopt, 4.0f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        fired.clear();
        step.act(*s);
        if (step.fired) {
            // Exactly one report: telling the listener twice about one change is a failure too.
            // The assert also stops before fired[0] is read from an empty list.
            ASSERT_EQ(fired.size(), 1u);
            EXPECT_FLOAT_EQ(fired[0], *step.fired);
        } else {
            EXPECT_TRUE(fired.empty());
        }
        EXPECT_FLOAT_EQ(s->value(), step.value);
    }
    EXPECT_EQ(log.lines.size(), 1u); // the NaN
}

// The value follows the pointer's x across the 400 pixel width, starting with the press itself:
// 860 is 100 pixels in, so 100 / 400 = 0.25.
TEST_F(UiEventTest, DraggingTheSliderSetsItsValue) {
    // x 760..1160; the background image takes the hits.
    auto* s = Ui::Create<Image>("Volume", w.canvas->transform(), {}, {400, 40})->gameObject()->AddComponent<Slider>();
    GameObject* fillArea = Ui::CreateElement("Fill Area", s->transform());
    // Stretched over the whole slider, so the fill's right anchor as a fraction of this area
    // equals the normalized value.
    fillArea->GetComponent<RectTransform>()->Stretch();
    auto* fill = Ui::Create<Image>("Fill", fillArea->transform());
    s->SetFillRect(fill->rectTransform());
    std::vector<float> fired;
    s->onValueChanged().AddListener([&](float v) { fired.push_back(v); });

    es.PointerDown(0, {860, 540});
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    es.PointerMove(0, {863, 540}); // no threshold for a slider
    EXPECT_NEAR(s->value(), 0.2575f, 1e-5f);
    es.PointerMove(0, {1060, 700}); // off it vertically still drags
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
    EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax().x, 0.75f);
    // Were the image cut by its fill amount as well, three quarters of an already shortened bar
    // would be drawn.
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f); // sized once, by its anchors
    es.PointerMove(0, {1500, 540});
    es.PointerUp(0, {1500, 540});
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    // The press and the three moves each changed the value. The release at the same place as the
    // last move adds no report.
    EXPECT_EQ(fired.size(), 4u);

    s->SetMaxValue(10.0f);
    s->SetWholeNumbers(true);
    EXPECT_TRUE(UiTest::Drag("Canvas/Volume", {770, 540}, {920, 540}, 3));
    // The drag ends 160 pixels in: 160 / 400 = 0.4, which is 4 in a range of 0 to 10.
    EXPECT_FLOAT_EQ(s->value(), 4.0f);

    s->SetInteractable(false);
    fired.clear();
    // This point would give 8.5 before rounding, well away from the present 4, so silence shows
    // that the press was ignored.
    es.PointerDown(0, {1100, 540});
    es.PointerUp(0, {1100, 540});
    EXPECT_TRUE(fired.empty());
}

// A 400x300 view at the centre with 1000 units of content hanging from its top and a button
// at the content's top.
struct ScrollView {
    ScrollRect* scroll;
    RectTransform* content;
    Button* item;
    explicit ScrollView(World& w) {
        scroll = Ui::Create<Image>("Scroll", w.canvas->transform(), {}, {400, 300})
                     ->gameObject()->AddComponent<ScrollRect>();
        scroll->gameObject()->AddComponent<RectMask>();
        content = Ui::CreateElement("Content", scroll->transform())->GetComponent<RectTransform>();
        // Anchored along the view's top edge, so the width follows the view. With the pivot at the
        // top as well, anchored y is 0 at the start of the list and grows while scrolling down, to
        // at most 1000 - 300 = 700.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1000});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        // With the anchors and pivot moved to the top edge below, the offset of -10 puts the
        // button's top 10 under the view's top at 690. It covers y 620..680, so its middle is at
        // 650.
        item = w.Make("Item", content->transform(), {0, -10}, {200, 60});
        auto* rt = item->GetComponent<RectTransform>();
        rt->SetAnchors({0.5f, 1}, {0.5f, 1});
        rt->SetPivot({0.5f, 1});
    }
};

// The button takes the press and the scroll view takes the drag. Once a drag begins the button
// must let go, or lifting the finger over the item would click it at the end of a scroll.
TEST_F(UiEventTest, DragOnAScrollListScrollsInsteadOfClicking) {
    ScrollView v(w);
    const Vector2 item{960, 650};
    EXPECT_EQ(UiTest::WhatIsAt(item)->name(), "Item");
    EXPECT_FLOAT_EQ(v.scroll->verticalNormalizedPosition(), 1.0f);
    es.PointerDown(0, item);
    es.PointerMove(0, item + Vector2(0, 5));
    EXPECT_EQ(v.item->currentState(), Selectable::SelectionState::Pressed);
    es.PointerMove(0, item + Vector2(0, 15)); // the drag begins here, and the press is let go
    EXPECT_FALSE(v.item->isPointerDown());
    es.PointerMove(0, item + Vector2(0, 65));
    es.PointerUp(0, item + Vector2(0, 65));
    EXPECT_EQ(w.Clicked(), "");
    // Scrolling is measured from where the drag began, 15 pixels up, so the content moves 65 - 15
    // = 50. The position is 1 at the top and 0 at the bottom, here (700 - 50) / 700.
    EXPECT_FLOAT_EQ(v.content->anchoredPosition().y, 50.0f);
    EXPECT_NEAR(v.scroll->verticalNormalizedPosition(), 650.0f / 700.0f, 1e-5f);

    // Dragging down past the top stops at the top; the horizontal axis is off.
    EXPECT_TRUE(UiTest::Drag("Canvas/Scroll", {900, 450}, {1200, 100}, 4));
    EXPECT_EQ(v.content->anchoredPosition(), Vector2(0, 0));
}

// One wheel step moves the content by 40 units, and every way of scrolling has to stay within
// 0..700.
TEST_F(UiEventTest, WheelAndNormalizedPositionStayWithinTheContent) {
    ScrollView v(w);
    es.Scroll(kCentre, {0, -1}); // towards the user: further down the list
    EXPECT_FLOAT_EQ(v.content->anchoredPosition().y, 40.0f);
    v.scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(v.content->anchoredPosition().y, 700.0f);
    // Three more steps would be 120 units past the end, so the content stays at 700. Two steps
    // back then give 700 - 80 = 620.
    es.Scroll(kCentre, {0, -3});
    EXPECT_FLOAT_EQ(v.content->anchoredPosition().y, 700.0f);
    es.Scroll(kCentre, {0, 2});
    EXPECT_FLOAT_EQ(v.content->anchoredPosition().y, 620.0f);
    // Scrolled out of the view, the item cannot be tapped through the mask.
    EXPECT_EQ(UiTest::WhatIsAt({960, 650})->name(), "Scroll");
    // Disabled, it stands still.
    v.scroll->SetEnabled(false);
    // Either this or the drag below would move the content if the view were still working: two
    // steps up alone would bring it to 540.
    es.Scroll(kCentre, {0, 2});
    UiTest::Drag("Canvas/Scroll", {900, 450}, {900, 100});
    EXPECT_FLOAT_EQ(v.content->anchoredPosition().y, 620.0f);
}

// The reason is searched for inside the refusal text; an empty one matches any text, which suits
// the cases that click.
struct ClickCase {
    const char* name;
    std::function<void(World&, Button*)> change;
    bool clicks;
    const char* reason; // part of the refusal
};

// A scripted click has to go through the same hit test and state checks as a finger. Otherwise a
// test could pass on a button no player can reach. A refusal returns false, says why, and fires
// nothing.
TEST(UiTestClick, RefusesExactlyWhenARealTapWouldNotWork) {
    const ClickCase cases[] = {
        {"visible and interactable", [](World&, Button*) {}, true, ""},
        {"its panel is off", [](World&, Button* b) { b->transform()->parent()->gameObject()->SetActive(false); },
         false, "inactive (Canvas/PanelShop is off)"},
        {"not interactable", [](World&, Button* b) { b->SetInteractable(false); }, false, "not interactable"},
        {"its image takes no hits", [](World&, Button* b) { b->image()->SetRaycastTarget(false); }, false,
         "not a raycast target"},
        {"a label on it takes the hit for it",
         [](World&, Button* b) {
             // The button's own image no longer catches the press. The text child does, and as it
             // handles no press itself the button gets it, so the click works.
             b->image()->SetRaycastTarget(false);
             Ui::Create<Text>("Label", b->transform())->SetText("Buy");
         },
         true, ""},
        {"covered by a later panel",
         [](World& w, Button*) { Ui::Create<Image>("Cover", w.canvas->transform(), {}, {1920, 1080}); }, false,
         "covered by Canvas/Cover"},
        {"a see-through cover is no cover",
         [](World& w, Button*) {
             Ui::Create<Image>("Cover", w.canvas->transform(), {}, {1920, 1080})->SetRaycastTarget(false);
         },
         true, ""},
        {"its group lets taps through",
         [](World&, Button* b) {
             b->transform()->parent()->gameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
         },
         false, "does not block raycasts"},
        {"its group is not interactable",
         [](World&, Button* b) {
             b->transform()->parent()->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
         },
         false, "canvas group above it is not interactable"},
        {"its canvas is disabled", [](World& w, Button*) { w.canvas->GetComponent<Canvas>()->SetEnabled(false); },
         false, "not under an enabled canvas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the World, so a warning while the scene is built would also show up in the
        // count below.
        LogCapture log;
        World w;
        GameObject* panel = Ui::CreateElement("PanelShop", w.canvas->transform(), {}, {800, 600});
        Button* buy = w.Make("BtnBuy", panel->transform(), {100, -100});
        c.change(w, buy);
        EXPECT_EQ(UiTest::Click("Canvas/PanelShop/BtnBuy"), c.clicks);
        EXPECT_EQ(w.clicks["BtnBuy"], c.clicks ? 1 : 0);
        EXPECT_NE(UiTest::lastRefusal().find(c.reason), std::string::npos) << UiTest::lastRefusal();
        // Each refusal writes one line and a successful click writes none.
        EXPECT_EQ(log.lines.size(), c.clicks ? 0u : 1u);
        // Neither outcome may leave the test pointer pressed, or the next scripted click would
        // begin in the middle of a press.
        EXPECT_FALSE(EventSystem::current().IsPointerDown(UiTest::kPointer));
    }
    World w;
    LogCapture log;
    EXPECT_FALSE(UiTest::Click("Canvas/Nope"));
    EXPECT_NE(UiTest::lastRefusal().find("no object"), std::string::npos);

    // Through its label: the button that takes the press decides.
    Button* buy = w.Make("BtnBuy");
    Ui::Create<Text>("Label", buy->transform())->SetText("Buy");
    EXPECT_TRUE(UiTest::Click("Canvas/BtnBuy/Label"));
    // The path names the label, but the refusal must name the button, since its state is what
    // stops the press.
    buy->SetInteractable(false);
    EXPECT_FALSE(UiTest::Click("Canvas/BtnBuy/Label"));
    EXPECT_NE(UiTest::lastRefusal().find("Canvas/BtnBuy is not interactable"), std::string::npos);
    EXPECT_EQ(w.clicks["BtnBuy"], 1);
}

// Acts every frame while held, as the hold-to-place button does.
struct HoldCounter : Component, IPointerDownHandler, IPointerUpHandler {
    ENGINE_COMPONENT(HoldCounter)
    bool held = false;
    int frames = 0;
    void OnPointerDown(PointerEventData&) override { held = true; }
    void OnPointerUp(PointerEventData&) override { held = false; }
    void Update() override {
        if (held) ++frames;
    }
};

// Checks that a scripted hold runs real frames between the down and the up, and that a press under
// another pointer id is independent of the mouse.
TEST(UiTestClick, PressAndHoldKeepsThePressForTheFrames) {
    World w;
    Button* place = w.Make("BtnPlace");
    auto* hold = place->gameObject()->AddComponent<HoldCounter>();
    w.e.Tick(1.0f / 60.0f);
    EXPECT_TRUE(UiTest::PressAndHold("Canvas/BtnPlace", 10));
    // The test does not tick during the hold; PressAndHold runs the ten frames itself.
    EXPECT_EQ(hold->frames, 10);
    EXPECT_FALSE(hold->held);
    EXPECT_EQ(w.clicks["BtnPlace"], 1);
    // Held by a key while the mouse does its own thing.
    EXPECT_TRUE(UiTest::Press("Canvas/BtnPlace", -20));
    // The mouse goes far from the button. If the two pointers shared their state, the hold would
    // end or lose its click; instead three more frames are counted and the release gives the
    // second click.
    EventSystem::current().PointerMove(EventSystem::kMouse, {10, 10});
    w.e.RunFrames(3, 1.0f / 60.0f);
    UiTest::Release(-20);
    EXPECT_EQ(hold->frames, 13);
    EXPECT_EQ(w.clicks["BtnPlace"], 2);
}

} // namespace
