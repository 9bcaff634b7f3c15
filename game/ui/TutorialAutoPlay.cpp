/*
 * Plays the store's tutorial on its own, as a scripted player that taps, drags, looks around and
 * serves customers until the step counter reaches stopAt. Play reads the counter from Tutorial,
 * hands the current step to DoStep, and then waits for the game's own events to move the counter
 * on; nothing here writes it. DoStep and its helpers act through UiTest presses and InputEvents
 * mouse input, while StandAndLookAt puts the body and the aim in place directly. Since the work is
 * spread over coroutines, objects found before a wait may be gone after it, so references are
 * tested again. The outcome is left in finished, stuck and lastStep.
 */
#include "game/ui/TutorialAutoPlay.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTest.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/people/NPC_Pet.h"
#include "game/people/PanelBankCard.h"
#include "game/people/PanelCastPayment.h"
#include "game/ui/PanelChangePrice.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelLevelUp.h"
#include "game/ui/PanelNpcVipTip.h"
#include "game/ui/PanelRateUs.h"
#include "game/ui/PopupPanel.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GameController.h"
#include "game/world/Garbage.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MobileInput/FixedTouchField.h"
#include "game/world/MobileInput/FloatingJoystick.h"
#include "game/world/PanelShop.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Tovanix {

namespace {

using engine::Vector3;
using engine::WaitForSeconds;
using engine::WaitFrames;
using engine::WaitUntil;
using engine::UiTest;

// Both prefixes end in a slash, so a control's path is made by appending its name directly, as in
// kShop + "Tabs/BtnExit".
constexpr const char* kShop = "HUD/PanelShop/Window/";
constexpr const char* kCatalogue = "HUD/PanelShop/Window/PageShop/";

CharacterControl* Player() { return CharacterControl::ins; }
Tutorial* Tut() { return Tutorial::Current(); }
int Step() { return Tutorial::CurrentStep(); }

bool IsCage(Shelves* s) { return s && s->typeShelves == TypeShelves::Cage; }

// Accepts a null head, so the result of HeadOf can be passed straight in. A payment counts only
// while its object is active in the scene, since the customer has the object before holding it
// out.
bool HoldsOutPayment(const NPC* head) {
    return head && ((head->money && head->money->activeInHierarchy()) || (head->bankCard && head->bankCard->activeInHierarchy()));
}

} // namespace

// Builds the full path by walking up to the root and putting each parent's name in front, so a
// BtnExit under Tabs under HUD gives "HUD/Tabs/BtnExit". Taking the path from the live object
// keeps the tap right when a control is moved in the hierarchy. The object must not be null.
std::string TutorialAutoPlay::PathOf(const engine::GameObject* go) {
    std::string path = go->name();
    for (auto* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
    return path;
}

// A control under a hidden parent counts as not shown, which is why the whole hierarchy is asked
// and not the object's own flag. Null gives false.
bool TutorialAutoPlay::Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

// The collider's centre is in the rack's local space and is carried into the world by the
// transform. A rack without a box collider falls back to its own origin.
Vector3 TutorialAutoPlay::RackCentre(Rack* rack) {
    auto* col = rack->GetComponent<engine::BoxCollider>();
    return rack->transform()->TransformPoint(col ? col->center() : Vector3(0.0f));
}

// Gives a standing point 1.6 in front of the rack, along the forward direction of the shelf that
// owns it. With an unrotated shelf and a rack centre of (4, 1.2, 2) the feet go to x 4, z 3.6 at
// floor height. A rack without a shelf is taken to face along z.
Vector3 TutorialAutoPlay::InFrontOf(Rack* rack) {
    Shelves* shelf = rack->shelves.Get();
    Vector3 front = shelf ? shelf->transform()->rotation() * Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 0.0f, 1.0f);
    Vector3 c = RackCentre(rack);
    return Vector3(c.x, kFloorY, c.z) + front * 1.6f;
}

// The first slot is the customer being served. The result is null both for an empty queue and for
// a first slot whose customer is gone, so callers test it.
NPC* TutorialAutoPlay::HeadOf(const CheckOut* c) {
    return c->listSlotsNPC.empty() ? nullptr : c->listSlotsNPC.front().Get();
}

void TutorialAutoPlay::Start() { StartCoroutine(Play()); }

// A refusal is logged and reported, not treated as an error: most callers ignore the result and
// rely on Play running the step again.
bool TutorialAutoPlay::Tap(const std::string& path) {
    if (UiTest::Click(path)) return true;
    engine::Log::Info("scripted player: tap on " + path + " refused: " + UiTest::lastRefusal());
    return false;
}

// For controls that act on the press itself, so no full click is asked for. The pointer is let go
// only if it is really down, which also covers a refused press that left nothing to release.
bool TutorialAutoPlay::TapDown(const std::string& path) {
    const bool took = UiTest::Press(path);
    if (engine::EventSystem::current().IsPointerDown(UiTest::kPointer)) UiTest::Release();
    if (!took) engine::Log::Info("scripted player: press on " + path + " refused: " + UiTest::lastRefusal());
    return took;
}

// Runs one pass per step: act, then poll once a second until the counter differs from the step
// that was acted on. The counter is read afresh on each pass, so a step that jumps ahead is
// followed from wherever it lands. Ends with finished set, or with stuck set and an error logged
// when a step outlasts its timeout.
engine::Routine TutorialAutoPlay::Play() {
    co_await WaitUntil{[] { return Tut() != nullptr && Player() != nullptr; }};
    while (Step() < stopAt) {
        const int step = Step();
        lastStep = step;
        const float started = engine::Time::time();
        // Store level 2 takes a day of trade or more; every other step comes within minutes.
        const float timeout = step == 32 ? kTradeTimeout : kStepTimeout;
        co_await CloseAd();
        co_await DoStep(step);
        // Each step waits for its own trigger; a step that never comes is a fault of the store. An
        // ad that came up over the step is closed, as a player would, and the step tried again.
        float tried = engine::Time::time();
        // The timeout is tested between attempts only; a DoStep already under way is left to
        // finish, so a step can run somewhat longer than its limit.
        while (Step() == step && engine::Time::time() - started <= timeout) {
            co_await WaitForSeconds{1.0f};
            if (Step() != step) break;
            // An ad over the controls takes the tap meant for them: closed, and the step tried again;
            // so is a step whose tap found its control not ready yet.
            co_await ClosePopups();
            // Noted before the ad is closed, because the ad may have swallowed the last tap: its
            // presence alone is reason to repeat the step without waiting for kRetrySeconds.
            const bool ad = AdClose() != nullptr;
            if (ad || engine::Time::time() - tried > kRetrySeconds) {
                co_await CloseAd();
                co_await DoStep(step);
                // Restarted after the attempt ends, so the retry interval is a pause between
                // attempts and a long attempt is not followed at once by another.
                tried = engine::Time::time();
            }
        }
        if (Step() == step) {
            engine::Log::Error("scripted player: step " + std::to_string(step) + " did not move on");
            stuck = true;
            co_return;
        }
        engine::Log::Info("scripted player: step " + std::to_string(step) + " -> " + std::to_string(Step()));
    }
    finished = true;
    engine::Log::Info("scripted player: reached step " + std::to_string(Step()));
}

// The ad's own close button; the ad's canvas lives outside the scene.
engine::Button* TutorialAutoPlay::AdClose() {
    // Searches the root canvases, as a path lookup in the scene's HUD would not reach the overlay.
    // Inactive overlays are passed over, so a non-null result means that an ad is up and can be
    // closed; callers use it as that test.
    for (engine::Canvas* canvas : engine::Canvas::RootCanvasesInDrawOrder()) {
        if (!canvas || canvas->gameObject()->name() != "MediationAdOverlay" || !canvas->gameObject()->activeInHierarchy())
            continue;
        if (engine::Transform* close = canvas->transform()->Find("Panel/Close"))
            return close->gameObject()->GetComponent<engine::Button>();
    }
    return nullptr;
}

engine::Routine TutorialAutoPlay::CloseAd() {
    if (!AdClose()) co_return;
    engine::Log::Info("scripted player: an ad is up; closing it");
    // Tapped where it is on screen, as a finger would, until the ad is gone.
    for (int attempt = 0; attempt < 30; ++attempt) {
        // Looked up again on each attempt, since the ad may have closed during the waits and the
        // earlier button with it.
        engine::Button* close = AdClose();
        if (!close) co_return;
        std::array<engine::Vector2, 4> corners;
        if (auto* r = close->GetComponent<engine::RectTransform>(); r && r->GetScreenCorners(corners)) {
            // Corners 0 and 2 lie opposite each other, so their mean is the button's middle. The
            // mouse counts y from the top and the corners from the bottom, hence the flip: on a
            // screen 1080 high a middle at y 200 is sent as 880.
            const engine::Vector2 at = (corners[0] + corners[2]) * 0.5f;
            auto& input = engine::InputEvents::Get();
            input.MouseMove(at.x, float(engine::Screen::height()) - at.y);
            input.MouseButtonDown(0);
            // Down and up must fall in different frames, so that the interface sees the button
            // held before it sees it released.
            co_await WaitFrames{1};
            input.MouseButtonUp(0);
        }
        co_await WaitFrames{3};
        if (!AdClose()) co_return;
        co_await WaitForSeconds{1.0f};
    }
    engine::Log::Info("scripted player: the ad would not close");
}

// Sets the player down at a point and turns the aim to a target, with no walking in between.
// Callers then read goodsPickUp or tap a HUD button, both of which depend on what the aim ray has
// found. The closing frames are therefore part of the contract: returning earlier would leave the
// previous target in place.
engine::Routine TutorialAutoPlay::StandAndLookAt(Vector3 feet, Vector3 target) {
    // A close-up or a cut-in holds the player: the walk starts once it is over.
    // A popup that holds it (the morning's hire offer) is closed, as a player would.
    const float t0 = engine::Time::time();
    // Also true when the player is gone, which the check after the loop handles, and after 20
    // seconds, when the move goes ahead even though something still holds the player.
    auto free = [t0] {
        CharacterControl* p = Player();
        GameController* gc = GameController::ins;
        return !p || engine::Time::time() - t0 > 20.0f || (!p->isClickUI && !(gc && gc->isLockPlayer));
    };
    while (!free()) {
        co_await CloseAd();
        co_await ClosePopups();
        co_await WaitForSeconds{0.25f};
    }
    CharacterControl* player = Player();
    if (!player) co_return;
    player->transform()->SetPosition(feet);
    co_await WaitFrames{2}; // the body settles where it was put
    AimController* aim = player->aimControl.Get();
    if (!aim) co_return;
    // Yaw turns about the vertical from the z axis, and pitch is negated so that looking down is
    // positive. For an offset of (1, -1, 0) yaw is 90 degrees and pitch is 45, one unit down over
    // one unit of ground distance.
    Vector3 d = target - aim->transform()->position();
    float yaw = std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg;
    float pitch = -std::atan2(d.y, std::hypot(d.x, d.z)) * engine::Mathf::Rad2Deg;
    // The stored angles and the transform are set to the same values so that the two agree, and
    // the look input is cleared with them.
    aim->currentRotation = engine::Vector2(pitch, yaw);
    aim->LookAxis = engine::Vector2(0.0f);
    aim->transform()->SetLocalRotation(engine::Quat::Euler(pitch, yaw, 0.0f));
    co_await WaitFrames{3}; // the aim ray picks its target
}

// Taps whatever is drawn at a world point, by projecting it to the screen and sending the mouse
// there. It goes through real input, so a panel covering the point can take the tap; callers close
// popups beforehand. The game's own camera is preferred, with the engine's main camera as the
// fallback.
engine::Routine TutorialAutoPlay::TapWorld(Vector3 world) {
    GameController* gc = GameController::ins;
    engine::Camera* cam = gc && gc->camMain ? gc->camMain.Get() : engine::Camera::main();
    if (!cam) co_return;
    Vector3 at = cam->WorldToScreenPoint(world);
    auto& input = engine::InputEvents::Get();
    input.MouseMove(at.x, float(engine::Screen::height()) - at.y);
    input.MouseButtonDown(0);
    co_await WaitFrames{1};
    input.MouseButtonUp(0);
    co_await WaitFrames{1};
}

// The bounds are strict, and only the far x side depends on the stage: at stage 2 it stands at
// 13.5 + 12 = 25.5.
bool TutorialAutoPlay::InsideStore(Vector3 at) {
    // The side wall moves out 6 m with each expansion.
    const int stage = GameController::ins ? GameController::ins->indexExpansionStore : 0;
    return at.x > -3.4f && at.x < 13.5f + 6.0f * float(stage) && at.z > -3.4f && at.z < 7.4f;
}

// Moves a point to the nearest place on the store floor and leaves its height alone. The limits
// lie 0.05 inside those of InsideStore, so a clamped point passes that test; the two sets of
// numbers have to change together.
Vector3 TutorialAutoPlay::IntoStore(Vector3 at) {
    const int stage = GameController::ins ? GameController::ins->indexExpansionStore : 0;
    return {std::clamp(at.x, -3.35f, 13.45f + 6.0f * float(stage)), at.y, std::clamp(at.z, -3.35f, 7.35f)};
}

// Tries standing points around the pile until the aim ray really rests on it, then presses pick-up
// once and returns. Whether the pile went is left to the step counter and the next retry.
engine::Routine TutorialAutoPlay::SweepPile(Garbage* pile) {
    UIInGame* hud = UIInGame::ins;
    if (!pile || !hud) co_return;
    // The pile may be swept or removed during the waits below, so from here on it is reached
    // through the reference and tested before use.
    engine::Ref<Garbage> ref(pile);
    // Full hands take no broom: an emptied box goes to the can first, a full one is put down.
    if (CharacterControl* player = Player(); player && player->goodshold && !player->isShelvesHold) {
        if (Box* held = player->goodshold.Get(); held && held->IsEmpty()) {
            co_await ThrowIntoCan();
        } else {
            Tap(PathOf(hud->btnThrow->gameObject()));
            co_await WaitForSeconds{0.5f};
        }
    }
    // From whichever side the floor allows: a pile by a wall or a fixture is reached from another,
    // one in a corner from where the player can stand near it.
    const Vector3 sides[] = {{1.5f, 0, 0},     {-1.5f, 0, 0},   {0, 0, -1.5f},  {0, 0, 1.5f},
                             {1.1f, 0, 1.1f},  {-1.1f, 0, 1.1f}, {1.1f, 0, -1.1f}, {-1.1f, 0, -1.1f}};
    for (const Vector3& side : sides) {
        if (!ref || !ref->gameObject()->activeInHierarchy()) co_return;
        const Vector3 at = ref->transform()->position();
        // Clamping can pull the feet back towards the pile. With a pile at x 13 at stage 0, the
        // first side asks for 14.5 and gets 13.45, only 0.45 away, and is skipped; the opposite
        // side gives 11.5 and is tried.
        const Vector3 feet = IntoStore(Vector3(at.x + side.x, kFloorY, at.z + side.z));
        if (std::hypot(feet.x - at.x, feet.z - at.z) < 0.9f) continue; // too close to aim down at it
        co_await StandAndLookAt(feet, at + Vector3(0.0f, 0.1f, 0.0f));
        // The ray may hit a child of the pile or something standing in front of it. Only a hit
        // that belongs to this very pile is pressed, as the same button would otherwise act on the
        // other object.
        engine::GameObject* aimed = Player() ? Player()->goodsPickUp.Get() : nullptr;
        if (!ref || !aimed || aimed->GetComponentInParent<Garbage>() != ref.Get()) continue;
        TapDown(PathOf(hud->btnPickUp->gameObject()));
        co_return;
    }
}

// The throw button is tapped while the aim rests on the can, so the stand has to come first.
// Without a can or a HUD nothing is done and the box stays in the player's hands.
engine::Routine TutorialAutoPlay::ThrowIntoCan() {
    engine::GameObject* can = engine::GameObject::FindWithTag("TrashCan");
    UIInGame* hud = UIInGame::ins;
    if (!can || !hud) co_return;
    Vector3 at = can->transform()->position();
    co_await StandAndLookAt({at.x + 1.8f, kFloorY, at.z + 0.5f}, at);
    Tap(PathOf(hud->btnThrow->gameObject()));
    co_await WaitForSeconds{0.5f};
}

// With no box delivered yet this returns at once, and the retry in Play asks again later.
engine::Routine TutorialAutoPlay::PickUpFirstBox() {
    GameController* gc = GameController::ins;
    Box* box = gc && !gc->listBox.empty() ? gc->listBox.front().Get() : nullptr;
    if (box) co_await PickUpBox(box);
}

// Makes up to eight attempts, reading the box's position anew each time because it may still be
// falling. The first waits 1 second and the others half a second.
engine::Routine TutorialAutoPlay::PickUpBox(Box* box) {
    if (!box) co_return;
    engine::Ref<Box> ref(box);
    // A delivered box drops in from above: it is taken once it lies still.
    for (int attempt = 0; attempt < 8 && ref; ++attempt) {
        co_await WaitForSeconds{attempt == 0 ? 1.0f : 0.5f};
        if (!ref) co_return;
        Vector3 at = ref->transform()->position();
        co_await StandAndLookAt({at.x + 1.4f, kStreetY, at.z}, at);
        CharacterControl* player = Player();
        // The tap is made only when the aim has picked this box. Anything else under the ray, or a
        // box that moved since the aim was set, leads to another attempt.
        if (!ref || !player || player->goodsPickUp.Get() != ref->gameObject()) continue;
        if (UIInGame* hud = UIInGame::ins) Tap(PathOf(hud->btnPickUp->gameObject()));
        co_await WaitForSeconds{0.5f};
        co_return;
    }
}

// Opens the held box and unloads it into the first empty cage rack. It needs a box in hand and
// returns without a word otherwise; the search order decides which cage is filled.
engine::Routine TutorialAutoPlay::PlaceIntoEmptyCage() {
    UIInGame* hud = UIInGame::ins;
    GameController* gc = GameController::ins;
    if (!hud || !gc || !Player() || !Player()->goodshold) co_return;
    Tap(PathOf(hud->btnOpenBox->gameObject()));
    co_await WaitForSeconds{0.5f};
    // The second fixture first: the tutorial points there.
    std::vector<std::size_t> order;
    if (gc->listShelves.size() > 1) order.push_back(1);
    // Adds the remaining fixtures in list order, so three of them are visited as 1, 0, 2.
    for (std::size_t i = 0; i < gc->listShelves.size(); ++i)
        if (i != 1) order.push_back(i);
    Rack* target = nullptr;
    for (std::size_t i : order) {
        Shelves* s = gc->listShelves[i].Get();
        if (!IsCage(s)) continue;
        for (const auto& r : s->listRack)
            if (r && r->IsEmpty()) {
                target = r.Get();
                break;
            }
        if (target) break;
    }
    if (!target) {
        engine::Log::Error("scripted player: no empty cage for the pet");
        co_return;
    }
    co_await StandAndLookAt(InFrontOf(target), RackCentre(target));
    const std::string place = PathOf(hud->btnPlace->gameObject());
    if (!UiTest::Press(place)) {
        engine::Log::Info("scripted player: the place button refused: " + UiTest::lastRefusal());
        co_return;
    }
    // Placing goes on while the button is held, so the press and the release are kept apart by a
    // wait instead of using a single tap.
    co_await WaitForSeconds{1.5f};
    UiTest::Release();
    co_await WaitForSeconds{0.5f};
}

// Carries one sale through: wait for goods or payment, scan, open the payment panel, pay. The
// player must already be at the counter, since the taps are aimed through the current view. It
// does not leave the counter; callers do that when they need to.
engine::Routine TutorialAutoPlay::ServeAtCounter() {
    CheckOut* counter = CheckOut::ins;
    UIInGame* hud = UIInGame::ins;
    if (!counter || !hud) co_return;
    // A customer lays the goods down; each is tapped to scan it.
    const float t0 = engine::Time::time();
    // One limit measured from entry is shared by both waits below. Running out of time only ends
    // the waiting; the null checks after it decide whether there is still a customer to go on
    // with.
    auto late = [t0] { return engine::Time::time() - t0 > kStepTimeout; };
    // A customer already holding out the payment (the scan was done before) is paid at once.
    co_await WaitUntil{[counter, late] {
        return late() || HoldsOutPayment(HeadOf(counter)) || (!counter->listProduct.empty() && HeadOf(counter) != nullptr);
    }};
    co_await WaitForSeconds{1.0f};
    // A popup that came up over the counter (the morning's hire offer, an ad) takes the taps
    // meant for the goods: it is closed first, and a scan that will not finish is given up.
    for (int round = 0; round < 8 && !counter->isEndProduct && !counter->listProduct.empty(); ++round) {
        co_await CloseAd();
        co_await ClosePopups();
        bool tapped = false;
        // A copy, because a scan may change the counter's list while this loop is waiting between
        // taps. The entries are still tested one by one, as a scanned item can disappear.
        const std::vector<engine::Ref<engine::GameObject>> items = counter->listProduct;
        for (const auto& item : items) {
            if (!item || counter->isEndProduct) continue;
            co_await TapWorld(item->transform()->position() + Vector3(0.0f, 0.05f, 0.0f));
            co_await WaitForSeconds{0.7f};
            tapped = true;
        }
        if (!tapped) break;
    }
    // The customer holds out cash or a card: tapping it opens its panel.
    NPC* head = HeadOf(counter);
    if (!head) co_return;
    // The customer can leave during the wait, so the pointer is replaced by a reference and read
    // again afterwards.
    engine::Ref<NPC> headRef(head);
    co_await WaitUntil{[&headRef, late] {
        NPC* head = headRef.Get();
        return late() || !head || (head->money && head->money->activeInHierarchy()) || (head->bankCard && head->bankCard->activeInHierarchy());
    }};
    head = headRef.Get();
    if (!head) co_return;
    const bool cash = head->money && head->money->activeInHierarchy();
    co_await TapWorld((cash ? head->money : head->bankCard)->transform()->position());
    co_await WaitForSeconds{0.6f};
    co_await PayAtPanel(counter, cash);
}

engine::Routine TutorialAutoPlay::PayAtPanel(CheckOut* counter, bool cash) {
    if (cash) {
        // Rounded to whole cents, because a float amount can lie slightly under its cent value and
        // plain truncation would then come out one cent short. A change of 3.35 is passed on as
        // 335.
        CountOutChange(int(std::lround(counter->moneyChange * 100.0f)));
        Tap("HUD/PanelCastPayment/Body/BtnOk");
    } else {
        // Two decimals are forced so that the typed amount has a fixed form: 12.5 is typed as 1,
        // 2, point, 5, 0.
        TypeAmount(engine::FormatFixed(counter->salesRevenue, 2));
        Tap("HUD/PanelBankCard/Body/BtnOk");
    }
    co_await WaitForSeconds{0.5f};
}

// Taps the largest note or coin that still fits until nothing is left. 1837 cents become 10, 5, 2,
// 1, 0.25, 0.10 and twice 0.01; the one-cent coin makes any positive amount come out exactly. Zero
// or less taps nothing and returns true.
bool TutorialAutoPlay::CountOutChange(int cents) {
    // Largest first.
    const int values[] = {5000, 2000, 1000, 500, 200, 100, 50, 25, 10, 5, 1};
    // Matches values entry by entry, and the loop below counts 11 of them, so a change to one
    // table needs the same change in the other and in the count.
    const char* labels[] = {"50", "20", "10", "5", "2", "1", "0.50", "0.25", "0.10", "0.05", "0.01"};
    bool all = true;
    for (int i = 0; i < 11; ++i)
        while (cents >= values[i]) {
            // Tap stands before the && so that it is still made after an earlier refusal. The
            // amount is reduced either way, which keeps a refused button from looping forever.
            all = Tap(std::string("HUD/PanelCastPayment/Body/BtnMoney_") + labels[i]) && all;
            cents -= values[i];
        }
    return all;
}

// Each character names its own key, the decimal point included. As in CountOutChange, a refused
// key does not stop the ones after it but turns the result false.
bool TutorialAutoPlay::TypeAmount(const std::string& amount) {
    bool all = true;
    for (char k : amount) all = Tap(std::string("HUD/PanelBankCard/Body/Key_") + k) && all;
    return all;
}

// Goes to the counter, serves one sale and steps away again, so that the player is free for other
// work. With no goods laid down it only waits two seconds, which paces the callers that repeat it.
engine::Routine TutorialAutoPlay::ServeWaitingCustomer() {
    CheckOut* counter = CheckOut::ins;
    UIInGame* hud = UIInGame::ins;
    if (!counter || !hud) co_return;
    if (counter->listProduct.empty()) {
        co_await WaitForSeconds{2.0f};
        co_return;
    }
    Vector3 at = counter->transform()->position();
    co_await StandAndLookAt({at.x, kFloorY, at.z + 1.7f}, at + Vector3(0.0f, 0.5f, 0.0f));
    Tap(PathOf(hud->btnPickUp->gameObject()));
    co_await WaitForSeconds{1.0f};
    // The tap may not have taken. Serving from outside the counter would aim the taps through the
    // wrong view, so the attempt is dropped here.
    if (!counter->isCheckOut) co_return;
    co_await ServeAtCounter();
    co_await WaitForSeconds{1.0f};
    Tap(PathOf(hud->btnLeaveCheckOut->gameObject()));
    co_await WaitForSeconds{0.5f};
}

// Clears one after another the panels that can cover the controls, choosing the button that
// declines or continues. It is called between other actions, so with nothing open it has to cost
// no time, and it does: the waits sit inside the branches.
engine::Routine TutorialAutoPlay::ClosePopups() {
    UIInGame* hud = UIInGame::ins;
    // A tap that met a price tag opened the price panel: closed as it came.
    if (PanelChangePrice* price = hud ? hud->panelChangePrice.Get() : nullptr;
        Shown(price) && price->btnExit && Step() > 9) {
        co_await WaitForSeconds{0.5f};
        Tap(PathOf(price->btnExit->gameObject()));
        co_await WaitForSeconds{0.5f};
    }
    // Offers that pop up over the store (remove-ads, packs, out-of popups) are left by their close.
    if (hud)
        for (PopupPanel* offer : hud->gameObject()->GetComponentsInChildren<PopupPanel>(false)) {
            // The list was taken before any waiting, so each offer is checked again when its turn
            // comes. An offer whose exit button is hidden is left alone.
            if (!Shown(offer) || !offer->btnExit || !Shown(offer->btnExit.Get())) continue;
            co_await WaitForSeconds{0.6f}; // it pops in first
            Tap(PathOf(offer->btnExit->gameObject()));
            co_await WaitForSeconds{0.4f};
        }
    // A VIP guest's tip for a video is turned down.
    if (PanelNpcVipTip* vip = hud ? hud->panelNpcVipTip.Get() : nullptr; Shown(vip) && vip->btnNoThanks) {
        co_await WaitForSeconds{0.5f};
        Tap(PathOf(vip->btnNoThanks->gameObject()));
        co_await WaitForSeconds{0.5f};
    }
    // The morning's hire offer is turned down.
    if (PanelHireCashier* hire = hud ? hud->panelHireCashier.Get() : nullptr; Shown(hire) && hire->btnNoThanks) {
        co_await WaitForSeconds{0.5f};
        Tap(PathOf(hire->btnNoThanks->gameObject()));
        co_await WaitForSeconds{0.5f};
    }
    if (PanelRateUs* rate = hud ? hud->panelRateUs.Get() : nullptr; Shown(rate) && rate->btnLater) {
        co_await WaitForSeconds{0.5f};
        Tap(PathOf(rate->btnLater->gameObject()));
        co_await WaitForSeconds{0.5f};
    }
    PanelLevelUp* levelUp = hud ? hud->panelLevelUp.Get() : nullptr;
    if (!levelUp || !levelUp->gameObject()->activeInHierarchy()) co_return;
    co_await WaitForSeconds{1.0f}; // it opens with a flourish
    // The popup has two continue buttons, and which of them is active varies, so each one that is
    // showing is tapped.
    for (auto* b : {&levelUp->btnContinue, &levelUp->btnContinue_2})
        if (b->Get() && (*b)->gameObject()->activeInHierarchy()) Tap(PathOf((*b)->gameObject()));
    co_await WaitFrames{3};
}

namespace {

// A box worth carrying: goods left in it, no video to watch first, and an empty rack that takes them.
Rack* RackFor(const Box* box) {
    // Null and unsuitable boxes give a null rack, so the result doubles as the test for whether a
    // box is worth carrying. The first fit in fixture order wins, and only completely empty racks
    // count, so a partly filled rack is not topped up.
    GameController* gc = GameController::ins;
    if (!gc || !box || !box->dataBox || box->dataBox->indexBoxRW == 1 || box->IsEmpty() || !box->HasGoods())
        return nullptr;
    for (const auto& s : gc->listShelves) {
        if (!s) continue;
        for (const auto& r : s->listRack)
            if (r && r->IsEmpty() && box->CheckPlace(r.Get())) return r.Get();
    }
    return nullptr;
}

// Any rack with goods counts, even one whose pet is not yet content; CarePets deals with that
// separately.
bool AnythingOnSale() {
    GameController* gc = GameController::ins;
    if (!gc) return false;
    for (const auto& s : gc->listShelves) {
        if (!s) continue;
        for (const auto& r : s->listRack)
            if (r && !r->IsEmpty()) return true;
    }
    return false;
}

// Orders still to be delivered count, but a delivered box counts only if some rack can take it.
// Otherwise a box that fits nowhere would keep KeepTrading from ordering.
bool AnythingOnItsWay() {
    DeliveryTime* d = DeliveryTime::ins;
    if (d && !d->itemsPurchased.itemsPurchaseds.empty()) return true;
    GameController* gc = GameController::ins;
    if (!gc) return false;
    for (const auto& b : gc->listBox)
        if (RackFor(b.Get())) return true;
    return false;
}

} // namespace

// Works in two halves, the end button and then the report, each with its own check. A report left
// open by an interrupted earlier call is therefore still closed, and the end button is not tapped
// again beneath it.
engine::Routine TutorialAutoPlay::EndDayIfOver() {
    UIInGame* hud = UIInGame::ins;
    InforNewDay* day = InforNewDay::ins;
    if (!hud || !day) co_return;
    if (Shown(day->btnEndDay.Get()) && !Shown(hud->panelEndDay.Get())) {
        engine::Log::Info("scripted player: the day is over; ending it");
        Tap(PathOf(day->btnEndDay->gameObject()));
        co_await WaitForSeconds{1.5f}; // the report slides in
    }
    PanelEndDay* report = hud->panelEndDay.Get();
    if (!Shown(report) || !report->btnStartNewDay) co_return;
    co_await WaitForSeconds{0.5f};
    Tap(PathOf(report->btnStartNewDay->gameObject()));
    co_await WaitForSeconds{1.5f};
}

// Takes one useful box and spreads its goods over empty racks. A box already in hand is preferred
// to those on the ground, because the pick-up needs free hands.
engine::Routine TutorialAutoPlay::Restock() {
    GameController* gc = GameController::ins;
    UIInGame* hud = UIInGame::ins;
    if (!gc || !hud) co_return;
    Box* box = nullptr;
    for (const auto& b : gc->listBox)
        if (RackFor(b.Get())) {
            box = b.Get();
            break;
        }
    if (Box* held = Player()->goodshold.Get(); held && RackFor(held)) box = held;
    if (!box) co_return;
    engine::Ref<Box> ref(box);
    if (!Player()->goodshold) co_await PickUpBox(box);
    CharacterControl* player = Player();
    // Goes on only if the chosen box is really the one in hand; a failed pick-up or another held
    // box ends the attempt, to be repeated on a later pass.
    if (!ref || !player || player->goodshold.Get() != ref.Get()) co_return;
    Tap(PathOf(hud->btnOpenBox->gameObject()));
    co_await WaitForSeconds{0.5f};
    // Racks fill one unit a tap-and-hold at a time: held until the box is out or its rack is full.
    for (int round = 0; round < 8 && ref && !ref->IsEmpty(); ++round) {
        // Asked again each round: the rack just filled is no longer empty, so the next empty one
        // is returned, and null ends the unloading when none is left.
        Rack* rack = RackFor(ref.Get());
        if (!rack) break;
        co_await StandAndLookAt(InFrontOf(rack), RackCentre(rack));
        if (!UiTest::Press(PathOf(hud->btnPlace->gameObject()))) {
            engine::Log::Info("scripted player: the place button refused: " + UiTest::lastRefusal());
            break;
        }
        co_await WaitForSeconds{1.5f};
        UiTest::Release();
        co_await WaitForSeconds{0.5f};
    }
    co_await ClosePopups();
    // Only an emptied box is thrown away. One with goods left stays in hand for KeepTrading to use
    // or put down.
    if (Player() && Player()->goodshold && (!ref || ref->IsEmpty())) co_await ThrowIntoCan();
}

// Taps through the catalogue in a fixed order: the category has to be open before its tile can be
// tapped, and the cart filled before it is bought. The exit at the end gives the view back to the
// world for the steps that follow.
engine::Routine TutorialAutoPlay::OrderPet() {
    UIInGame* hud = UIInGame::ins;
    if (!hud) co_return;
    engine::Log::Info("scripted player: nothing to sell; ordering a pet");
    Tap(PathOf(hud->btnShop->gameObject()));
    co_await WaitForSeconds{0.6f};
    Tap(std::string(kCatalogue) + "Categories/BtnPets");
    co_await WaitForSeconds{0.3f};
    Tap(std::string(kCatalogue) + "PagePet/Content/Slot_Capybara/BtnPrice");
    co_await WaitForSeconds{0.3f};
    Tap(std::string(kCatalogue) + "Cart/BtnBuy");
    co_await WaitForSeconds{0.3f};
    Tap(std::string(kShop) + "Tabs/BtnExit");
    co_await WaitForSeconds{0.6f};
}

// Visits the filled cage racks in turn and gives each up to six rounds of care, stopping once its
// happiness reaches NPC::kPetHappinessMin. The limit keeps one pet that does not improve from
// holding up the trade.
engine::Routine TutorialAutoPlay::CarePets() {
    GameController* gc = GameController::ins;
    UIInGame* hud = UIInGame::ins;
    if (!gc || !hud) co_return;
    // A customer takes only a content pet: fed, stroked and its cage wiped until it is.
    for (const auto& s : gc->listShelves) {
        if (!IsCage(s.Get())) continue;
        for (const auto& r : s->listRack) {
            // Held as a reference because each round waits for several actions, during which the
            // rack or its pet may go; the loop condition tests it anew.
            engine::Ref<Rack> rack(r.Get());
            for (int round = 0; round < 6 && rack && !rack->IsEmpty() && rack->dataRack &&
                                rack->dataRack->idPetHappiness < NPC::kPetHappinessMin;
                 ++round) {
                engine::GameObject* pet = nullptr;
                for (const auto& g : rack->listGoodsObj)
                    if (g && g->activeInHierarchy()) {
                        pet = g.Get();
                        break;
                    }
                if (!pet) break;
                engine::GameObject* dropping = nullptr;
                if (auto* np = pet->GetComponent<NPC_Pet>())
                    for (const auto& e : np->listExcrement)
                        if (e && e->activeInHierarchy()) {
                            dropping = e.Get();
                            break;
                        }
                // A dropping goes before feeding and stroking, and uses up the round. Even rounds
                // feed and odd ones stroke, so if round 0 is spent on cleaning, round 1 strokes
                // and round 2 feeds.
                if (dropping) {
                    co_await StandAndLookAt(InFrontOf(rack.Get()), dropping->transform()->position());
                    Tap(PathOf(hud->btnCleanUp->gameObject()));
                } else {
                    co_await StandAndLookAt(InFrontOf(rack.Get()), pet->transform()->position() + Vector3(0, 0.1f, 0));
                    Tap(PathOf((round % 2 == 0 ? hud->btnEat : hud->btnCaress)->gameObject()));
                }
                co_await WaitForSeconds{1.5f}; // the close-up plays
                co_await ClosePopups();
            }
        }
    }
}

// One pass of ordinary trading, repeated by Play for as long as step 32 lasts. The order matters:
// popups and the finished day are cleared first, then the hands are freed, the store opened, goods
// and pets seen to, and the customer served last, when there is something to sell.
engine::Routine TutorialAutoPlay::KeepTrading() {
    GameController* gc = GameController::ins;
    if (!gc || !Player()) co_return;
    co_await ClosePopups();
    co_await EndDayIfOver();
    // Full hands keep the board and the counter out of reach: an emptied box goes to the can, one
    // that no rack takes is put down.
    if (Box* held = Player()->goodshold.Get(); held && !RackFor(held)) {
        if (held->IsEmpty()) {
            co_await ThrowIntoCan();
        } else if (UIInGame* hud = UIInGame::ins) {
            Tap(PathOf(hud->btnThrow->gameObject()));
            co_await WaitForSeconds{0.5f};
        }
    }
    if (gc->statusStore != 1) {
        // Borrows the action of step 11 without touching the counter. Because DoStep judges by its
        // argument, this call also skips the leave-the-counter check that applies from step 30 on.
        co_await DoStep(11); // the board opens the store
        co_await WaitForSeconds{1.0f};
    }
    co_await Restock();
    co_await CarePets();
    // Orders only when the shelves are bare and nothing usable is coming, so that repeated passes
    // do not pile up orders while one is on its way.
    if (!AnythingOnSale() && !AnythingOnItsWay()) co_await OrderPet();
    // A pet on its way: the energy hurries it.
    co_await DoStep(19);
    co_await ServeWaitingCustomer();
}

// Performs the player's action for one step and returns; it does not wait for the counter to move,
// as Play does that. Each case has to bear being run again, since Play repeats it until the step
// passes. KeepTrading also calls it with steps other than the current one, so the argument, not
// Step(), selects the action.
engine::Routine TutorialAutoPlay::DoStep(int step) {
    UIInGame* hud = UIInGame::ins;
    GameController* gc = GameController::ins;
    Tutorial* tut = Tut();
    CharacterControl* player = Player();
    if (!hud || !gc || !tut || !player) co_return;
    // Past the tutorial a player left standing at the counter (its serving cut short) finishes
    // the sale and steps away before anything else.
    if (CheckOut* counter = CheckOut::ins; step >= 30 && counter && counter->isCheckOut) {
        if (!counter->listProduct.empty() || HeadOf(counter)) co_await ServeAtCounter();
        co_await WaitForSeconds{1.0f};
        co_await ClosePopups();
        if (UIInGame::ins) Tap(PathOf(UIInGame::ins->btnLeaveCheckOut->gameObject()));
        co_await WaitForSeconds{0.5f};
        // Finishing the sale may have moved the counter. Acting on the old step would then be out
        // of place, so control returns to Play.
        if (Step() != step) co_return;
    }
    // A cut-in holds the world's input; its end is awaited first.
    switch (step) {
    case 0: co_return; // the first panel comes by itself
    case 1:
        if (tut->btnTut1) Tap(PathOf(tut->btnTut1->gameObject()));
        co_return;
    case 2:
        if (tut->btnTut2) Tap(PathOf(tut->btnTut2->gameObject()));
        co_return;
    case 3: {
        auto fields = hud->uiControll->GetComponentsInChildren<FixedTouchField>(true);
        if (fields.empty()) co_return;
        const std::string path = PathOf(fields.front()->gameObject());
        // Drags 30 to the right from the field's own point on screen. If the field has no such
        // point at the moment, the drag is left to the retry.
        if (auto from = UiTest::ScreenPointOf(path)) UiTest::Drag(path, *from, *from + engine::Vector2(30, 0));
        co_return;
    }
    case 4: {
        auto sticks = hud->uiControll->GetComponentsInChildren<FloatingJoystick>(true);
        if (sticks.empty()) co_return;
        UiTest::Press(PathOf(sticks.front()->gameObject()));
        // The stick is held for two frames so that the press is seen before it is released.
        co_await WaitFrames{2};
        UiTest::Release();
        co_return;
    }
    case 5:
    case 20:
        // A retry may find the box already in hand from the attempt before; the pick-up is then
        // skipped and the step goes on from there.
        if (!player->goodshold) co_await PickUpFirstBox();
        if (step == 20) {
            co_await PlaceIntoEmptyCage();
            // The emptied box goes the way the tutorial taught.
            if (Player() && Player()->goodshold) co_await ThrowIntoCan();
        }
        co_return;
    case 6: co_await PlaceIntoEmptyCage(); co_return;
    case 7: co_await ThrowIntoCan(); co_return;
    case 8:
    case 10: {
        // Steps 8 and 10 work on the second fixture, the one PlaceIntoEmptyCage fills first. Only
        // its first rack with goods is used.
        Shelves* fixture = gc->listShelves.size() > 1 ? gc->listShelves[1].Get() : nullptr;
        if (!fixture) co_return;
        for (const auto& r : fixture->listRack) {
            Rack* rack = r.Get();
            if (!rack || rack->IsEmpty()) continue;
            if (step == 8 && rack->priceOnShelf) {
                co_await StandAndLookAt(InFrontOf(rack), rack->priceOnShelf->transform()->position());
                Tap(PathOf(hud->btnPickUp->gameObject()));
            } else if (step == 10) {
                for (const auto& g : rack->listGoodsObj)
                    if (g && g->activeSelf()) {
                        co_await StandAndLookAt(InFrontOf(rack), g->transform()->position() + Vector3(0, 0.1f, 0));
                        Tap(PathOf(hud->btnEat->gameObject()));
                        break;
                    }
            }
            break;
        }
        co_return;
    }
    case 9:
        // The panel slides in first.
        for (int i = 0; i < 10 && Step() == 9; ++i) {
            co_await WaitForSeconds{0.5f};
            if (PanelChangePrice* panel = hud->panelChangePrice.Get(); panel && panel->btnExit)
                Tap(PathOf(panel->btnExit->gameObject()));
        }
        co_return;
    case 11: {
        engine::GameObject* board = gc->board.Get();
        if (!board) co_return;
        Vector3 at = board->transform()->position();
        // Stands at street height, 1.6 to the side of the board, and aims 1.35 above its origin,
        // where the aim ray can meet it.
        co_await StandAndLookAt({at.x - 1.6f, kStreetY, at.z}, at + Vector3(0.0f, 1.35f, 0.0f));
        Tap(PathOf(hud->btnPickUp->gameObject()));
        co_return;
    }
    case 12: {
        CheckOut* counter = CheckOut::ins;
        if (!counter) co_return;
        Vector3 at = counter->transform()->position();
        co_await StandAndLookAt({at.x, kFloorY, at.z + 1.7f}, at + Vector3(0.0f, 0.5f, 0.0f));
        Tap(PathOf(hud->btnPickUp->gameObject()));
        co_return;
    }
    case 13: co_await ServeAtCounter(); co_return;
    case 14: Tap(PathOf(hud->btnLeaveCheckOut->gameObject())); co_return;
    case 15:
    case 21:
        co_await WaitForSeconds{0.3f};
        Tap(PathOf(hud->btnShop->gameObject()));
        co_await WaitForSeconds{0.6f};
        co_return;
    case 16: Tap(std::string(kCatalogue) + "PagePet/Content/Slot_Capybara/BtnPrice"); co_return;
    case 17:
    case 27: Tap(std::string(kCatalogue) + "Cart/BtnBuy"); co_return;
    case 18:
    case 28: Tap(std::string(kShop) + "Tabs/BtnExit"); co_return;
    case 19:
        // The pet is on its way: the energy hurries it.
        if (DeliveryTime* d = DeliveryTime::ins; d && d->btnSpeedUp && Shown(d->btnSpeedUp.Get()))
            Tap(PathOf(d->btnSpeedUp->gameObject()));
        co_return;
    case 22: Tap(std::string(kCatalogue) + "Categories/BtnFurniture"); co_return;
    case 23:
        // The tile may not be ready when the step begins, so it is tried up to six times, 0.3
        // seconds apart. The step is tested before each try, which avoids a second tap once the
        // first has counted.
        for (int i = 0; i < 6 && Step() == 23; ++i) {
            co_await WaitForSeconds{0.3f};
            const bool took = Tap(std::string(kCatalogue) + "PageFurniture/Content/Slot_SingleDryRack/BtnPrice");
            engine::Log::Info(std::string("scripted player: rack tile ") + (took ? "tapped" : "missed"));
        }
        co_return;
    case 30:
        // The garbage comes with the day's trade: the store open, its customers served.
        if (gc->statusStore != 1) {
            co_await DoStep(11);
            co_await WaitForSeconds{1.0f};
        }
        co_await ServeWaitingCustomer();
        co_return;
    case 32: co_await KeepTrading(); co_return;
    case 31: {
        Garbage* pile = nullptr;
        // Stops at the first entry that still exists; pile stays null if the list is empty or
        // holds only removed piles.
        for (const auto& g : gc->listGarbage)
            if ((pile = g.Get())) break;
        if (pile) co_await SweepPile(pile);
        co_return;
    }
    case 33:
        // The level-up popup came with the level; it goes first.
        co_await ClosePopups();
        Tap(PathOf(hud->btnShop->gameObject()));
        co_await WaitForSeconds{0.6f};
        co_return;
    case 34:
        co_await ClosePopups();
        Tap(std::string(kShop) + "Tabs/BtnTab1");
        co_return;
    case 35:
    // Both steps are answered with the same button, so a repeat of either is the same tap.
    case 36: Tap(std::string(kShop) + "PageLicenses/List/Content/License2/BtnPurchase"); co_return;
    // Steps without a case, such as 24 to 26 and 29, end here, and Play simply goes on polling the
    // counter.
    default: co_return; // the timed steps move on by themselves
    }
}

} // namespace Tovanix
