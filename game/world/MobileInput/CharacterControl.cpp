/*
 * Drives the player by casting a ray from the aim each frame, remembering what it meets, lighting
 * it up and showing the buttons that fit. The hand actions then work on that memory: goodsPickUp,
 * rackHit, checkOutHit, petHit and excrementHit must be filled by an aiming pass before the
 * matching press can succeed. A fixture goes through two states, isShelvesDrag while the long
 * press is timed and isShelvesHold while it is carried, and targeting stops during the second.
 * Movement runs apart from this in FixedUpdate.
 */
#include "game/world/MobileInput/CharacterControl.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/people/CheckOut.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/NPC_Pet.h"
#include "game/people/StoreEmployee.h"
#include "game/ui/PanelChangePrice.h"
#include "game/ui/PanelGift.h"
#include "game/ui/PanelGiftVali.h"
#include "game/ui/valiMoney.h"
#include "game/ui/ShowInforItems.h"
#include "game/ui/ShowInforPet.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/BoxReward.h"
#include "game/world/DataInGame.h"
#include "game/world/Excrement.h"
#include "game/world/GameController.h"
#include "game/world/Garbage.h"
#include "game/world/Goods.h"
#include "game/world/HandUpdate.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MusicController.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "game/world/TrashCan.h"

#include <algorithm>
#include <string>

namespace Tovanix {

namespace {

// Collider tags, scene data compared by name.
constexpr const char* kTagBox = "Box";
constexpr const char* kTagRack = "Rack";
constexpr const char* kTagPaymentDesk = "PaymentDesk";
constexpr const char* kTagShop = "Shop";
constexpr const char* kTagBoxPrice = "BoxPrice";
constexpr const char* kTagBoard = "Board";
constexpr const char* kTagShelves = "Shelves";
constexpr const char* kTagGoods = "Goods";
constexpr const char* kTagExcrement = "Excrement";
constexpr const char* kTagTrashCan = "TrashCan";
constexpr const char* kTagGarbage = "Garbage";
constexpr const char* kTagStoreEmployee = "StoreEmployee";
constexpr const char* kTagNPCGift = "NPCGift";
constexpr const char* kTagBoxReward = "BoxReward";
constexpr const char* kTagValiMoney = "ValiMoney";
constexpr const char* kTagGround = "Ground";

// First-aim hints (toast ids).
constexpr int kHintShelves = 3;
constexpr int kHintBox = 4;
constexpr int kHintTrashCan = 10;
constexpr int kHintShop = 11;
constexpr int kHintBoardOpen = 12;
constexpr int kHintBoardClosed = 13;
constexpr int kHintBoxPrice = 14;
// Not a first-aim hint: Place shows it when the box and the rack hold different goods types.
constexpr int kToastOtherGoods = 2;

UIInGame* Hud() { return UIInGame::ins; }

// A scene with no current tutorial counts as complete, so the actions gated by this stay available
// there.
bool TutorialComplete() {
    Tutorial* t = Tutorial::Current();
    return !t || !t->IsContainsKey();
}

// Returns after the first match, so one action advances the tutorial by at most one step, even if
// SetTutorial moves numberTut to another number in the list.
void AdvanceAt(std::initializer_list<int> steps) {
    Tutorial* t = Tutorial::Current();
    if (!t) return;
    for (int s : steps)
        if (t->numberTut == s) {
            t->SetTutorial();
            return;
        }
}

// A reference that is not set is skipped, so callers can switch a whole group of buttons without
// testing each one.
void Show(const engine::Ref<engine::Button>& b, bool on) {
    if (auto* button = b.Get()) button->gameObject()->SetActive(on);
}

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (auto* g = go.Get()) g->SetActive(on);
}

void Tint(const engine::Ref<engine::Button>& b, const engine::Vector4& colour) {
    if (auto* button = b.Get())
        if (engine::Graphic* g = button->targetGraphic()) g->SetColor(colour);
}

// The clip is passed as a pointer to member, so it is read from the MusicController only after
// that instance is known to exist; without one the sound is skipped.
void PlayerSound(engine::AudioClipPtr MusicController::*clip) {
    if (MusicController* m = MusicController::ins) m->SetSoundPlayer(m->*clip);
}

void GameSound(engine::AudioClipPtr MusicController::*clip) {
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->*clip);
}

// Highlight of objects that have no outline list of their own: every renderer under them.
void OutlineAll(engine::GameObject* go, bool on) {
    if (!go) return;
    for (auto* r : go->GetComponentsInChildren<engine::Renderer>(true)) r->outline = on;
}

void OutlineList(const std::vector<engine::Ref<engine::Renderer>>& list, bool on) {
    for (const auto& ref : list)
        if (auto* r = ref.Get()) r->outline = on;
}

void OutlineCrate(BoxReward* crate, bool on) { crate->ActiveOutLineBox(on); }

void EnterCheckOut(CheckOut* checkOut) { checkOut->HitCheckOut(); }

void OpenCrate(BoxReward* crate) { crate->OnClickBoxReward(); }

// The pool's fixture template unpacked from a box of each fixture type; -1 for goods.
int FixtureTemplate(GoodsType type) {
    // These numbers are the argument of SpawnShelves in OpenBox, so they must stay in step with
    // the order of the templates. A DoubleDoorFridge box gives 3; -1 tells OpenBox to stop after
    // opening the box.
    switch (type) {
    case GoodsType::SingleDryRack: return 0;
    case GoodsType::DoubleDryRack: return 1;
    case GoodsType::SingleDoorFridge: return 2;
    case GoodsType::DoubleDoorFridge: return 3;
    case GoodsType::Cage_1: return 4;
    case GoodsType::Cage_2: return 5;
    case GoodsType::Freeze: return 6;
    default: return -1;
    }
}

// Used by InteractPet to choose sounds. Other has an eating sound but none for stroking, and None
// adds no species sound to either.
enum class Species { Dog, Cat, Other, None };

Species SpeciesOf(GoodsType type) {
    switch (type) {
    case GoodsType::Chihuahua:
    case GoodsType::Husky:
    case GoodsType::ShibaInu:
    case GoodsType::MountainDog:
    case GoodsType::SheepDog:
    case GoodsType::Pug: return Species::Dog;
    case GoodsType::BicolorCat:
    case GoodsType::CoonCat:
    case GoodsType::LykoiCat:
    case GoodsType::SphynxCat:
    case GoodsType::RagdollCat: return Species::Cat;
    case GoodsType::Capybara:
    case GoodsType::RedPanda:
    case GoodsType::Panda: return Species::Other;
    default: return Species::None;
    }
}

// A missing pet or a pet without Goods yields GoodsType::Null, which SpeciesOf maps to None, so
// the caller needs no checks of its own.
GoodsType PetType(const NPC_Pet* pet) {
    const Goods* goods = pet ? pet->GetComponent<Goods>() : nullptr;
    return goods ? goods->goodsType : GoodsType::Null;
}

// The cashier counts only while its object is active in the hierarchy. While this is true the
// payment desk neither lights up nor lets the player in.
bool CashierAtWork() {
    GameController* gc = GameController::ins;
    NPCSalesperson* cashier = gc ? gc->npcSalesperson.Get() : nullptr;
    return cashier && cashier->gameObject()->activeInHierarchy();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

void CharacterControl::Awake() {
    ins = this;
    // The height at start-up becomes the fixed walking height that MoveController restores after
    // each move.
    posY = transform()->position().y;
    if (!characterController) characterController = GetComponent<engine::CharacterController>();
}

void CharacterControl::OnDestroy() {
    // Clears the shared pointer only if it still refers to this object, so destroying an old
    // player does not unregister one that has since taken its place.
    if (ins == this) ins = nullptr;
}

void CharacterControl::Update() {
    // During a close-up the aim is away with the main view: nothing is targeted meanwhile.
    if (isClickUI || (GameController::ins && GameController::ins->isLockPlayer)) return;
    // Runs before the branch below because it can complete the long press: LiftShelves then sets
    // isShelvesHold, and the fixture follows the aim in this same frame instead of being targeted
    // again.
    TimeDragShelves();
    // Without a view there is no "ahead" to carry a fixture to.
    if (isShelvesHold && shelvesHold) {
        if (aimControl) FollowShelves();
    } else {
        // Also reached while the long press is still being timed, so that aiming away from the
        // fixture can cancel it through ResetPickUp.
        CheckRaycast();
    }
}

void CharacterControl::FixedUpdate() {
    // Only the player lock stops movement here; isClickUI suspends aiming in Update but not
    // walking. Gravity comes first so that the move below uses this step's vertical speed.
    if (GameController::ins && GameController::ins->isLockPlayer) return;
    JumpController();
    MoveController();
}

void CharacterControl::OnTriggerEnter(engine::Collider* other) {
    // The trigger volume tagged Ground stands for the inside of the store: entering it starts the
    // store music and leaving it brings back the street music.
    if (!other || !other->CompareTag(kTagGround)) return;
    if (MusicController* m = MusicController::ins) m->SetMusicInStore();
    isInStore = true;
}

void CharacterControl::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->CompareTag(kTagGround)) return;
    if (MusicController* m = MusicController::ins) m->SetMusicInStreet();
    isInStore = false;
}

// ---------------------------------------------------------------------------------------------
// Movement

void CharacterControl::JumpController() {
    engine::CharacterController* cc = characterController.Get();
    // Gravity adds up in moveDirection.y for as long as the controller is off the ground, and
    // MoveController hands the sum to Move.
    if (cc && !cc->isGrounded()) moveDirection.y -= gravity * engine::Time::deltaTime();
}

void CharacterControl::Jump() { moveDirection.y = jumpHeight; }

void CharacterControl::MoveController() {
    // This early exit leaves isMoveInGame as it was. With canMove false the method goes on at
    // speed 0 instead: the horizontal direction becomes zero, the position stays, and isMoveInGame
    // still follows the input.
    if (!isMove) return;
    // The view's own axes, pitch and all: looking down at the floor walks slower, straight ahead
    // at full pace. The body never leaves its height, so only x and z are used.
    engine::Transform* view = aimControl ? aimControl->transform() : transform();
    const engine::Vector3 forward = view->forward();
    const engine::Vector3 right = view->right();
    float speed = canMove ? (isRunning ? runningSpeed : walkingSpeed) : 0.0f;
    engine::Vector3 planar = forward * (speed * RunAxis.y) + right * (speed * RunAxis.x);
    // Dropping y without normalising again is what slows the walk. Looking 60 degrees down,
    // forward keeps cos 60 = 0.5 of its length on the floor, so pushing straight ahead gives half
    // of speed. Sideways steps keep their pace, as pitch does not tilt the right axis.
    planar.y = 0.0f;
    moveDirection.x = planar.x;
    moveDirection.z = planar.z;
    if (canMove) {
        FootSteps();
        float dt = engine::Time::deltaTime();
        engine::CharacterController* cc = characterController.Get();
        // An active controller resolves the move against colliders. Without one the transform is
        // shifted directly by the horizontal part, with no collision test.
        if (cc && cc->isActiveAndEnabled())
            cc->Move(moveDirection * dt);
        else
            transform()->SetPosition(transform()->position() + planar * dt);
        // The position is read again after the move, since the controller may have stopped short
        // or slid along something; x and z are kept and the height goes back to posY.
        engine::Vector3 p = transform()->position();
        transform()->SetPosition(engine::Vector3(p.x, posY, p.z));
    }
    isMoveInGame = RunAxis != engine::Vector2(0.0f);
}

void CharacterControl::FootSteps() {
    // The timer also runs while the player stands still, so after a rest longer than the interval
    // the first step sounds at once. It restarts only when a step is played.
    timeSoundMove += engine::Time::deltaTime();
    float interval = isRunning ? kStepIntervalRunning : kStepInterval;
    if (timeSoundMove < interval || RunAxis == engine::Vector2(0.0f)) return;
    PlayerSound(engine::Random::Range(0, 2) == 0 ? &MusicController::footStep_1 : &MusicController::footStep_2);
    timeSoundMove = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Aim and targeting

engine::Transform* CharacterControl::AimTransform() const {
    // Falls back from animPoint to the AimController's own transform and then to the player's. Ray
    // and FollowShelves both use it, so a carried fixture lies along the same line as the
    // targeting ray.
    AimController* aim = aimControl.Get();
    if (aim && aim->animPoint) return aim->animPoint.Get();
    return aim ? aim->transform() : transform();
}

// The mask decides what the ray can meet: layerMask finds main targets, and layerMaskPet finds
// pets and droppings in a second cast. A false result means hit must not be used.
bool CharacterControl::Ray(int mask, engine::RaycastHit& hit) const {
    engine::Transform* from = AimTransform();
    return engine::Physics::Raycast(from->position(), from->forward(), hit, kRayLength, mask);
}

void CharacterControl::FollowShelves() {
    engine::Transform* from = AimTransform();
    // The point lies kRayLength along the aim, and its height is then replaced by the player's.
    // Looking down therefore draws the fixture nearer: at 60 degrees it stands half of kRayLength
    // away. The caller has already checked that shelvesHold is set.
    engine::Vector3 p = from->position() + from->forward() * kRayLength;
    shelvesHold->transform()->SetPosition(engine::Vector3(p.x, transform()->position().y, p.z));
}

void CharacterControl::SwitchTarget(engine::GameObject* hit) {
    // Clears the old target only when the aim has moved to a different object. It must run before
    // Hint and SetTarget, otherwise the old highlight would stay on and the new hint would not
    // appear.
    if (goodsPickUp && goodsPickUp.Get() != hit) ResetPickUp();
}

void CharacterControl::Hint(int id) const {
    // An empty goodsPickUp means the target is new, so a hint appears once per aim and not on each
    // frame. Calling SetTarget first would silence it.
    if (!goodsPickUp && Hud()) Hud()->SpawnTxtInforWrong(id);
}

void CharacterControl::SetTarget(engine::GameObject* target) { goodsPickUp = target; }

void CharacterControl::SetBtnPickUp() {
    // With a box in the hand this hides the button, because PickUp refuses to take a second thing.
    if (UIInGame* hud = Hud()) Show(hud->btnPickUp, !goodshold);
}

void CharacterControl::CheckRaycast() {
    engine::RaycastHit hit;
    if (!Ray(layerMask, hit) || !hit.collider) {
        // Hitting nothing clears the target just as an unknown tag does at the end of this method,
        // so highlights and buttons do not outlast the aim.
        ResetPickUp();
        return;
    }
    engine::Collider* c = hit.collider;
    if (c->CompareTag(kTagBox)) return CheckRayCast_Box(hit);
    if (c->CompareTag(kTagRack)) return CheckRayCast_Rack(hit);
    if (c->CompareTag(kTagPaymentDesk)) return CheckRayCast_PaymentDesk(hit);
    if (c->CompareTag(kTagShop)) return CheckRayCast_Shop(hit);
    if (c->CompareTag(kTagBoxPrice)) return CheckRayCast_BoxPrice(hit);
    if (c->CompareTag(kTagBoard)) return CheckRayCast_Board(hit);
    if (c->CompareTag(kTagShelves)) return CheckRayCast_Shelves(hit);
    engine::GameObject* obj = c->gameObject();
    if (c->CompareTag(kTagTrashCan)) {
        SwitchTarget(obj);
        Hint(kHintTrashCan);
        SetTarget(obj);
        OutlineAll(obj, true);
        // Sent on each frame the can is aimed at; ResetPickUp sends the matching false.
        if (Tutorial* t = Tutorial::Current()) t->AimOnTrashCan(true);
        return;
    }
    if (c->CompareTag(kTagGarbage)) {
        SwitchTarget(obj);
        // SwitchTarget has already cleared any other target, so one that remains is this same
        // piece of garbage and is set up already.
        if (goodsPickUp) return;
        SetTarget(obj);
        OutlineAll(obj, true);
        SetBtnPickUp();
        return;
    }
    if (c->CompareTag(kTagStoreEmployee) || c->CompareTag(kTagNPCGift) || c->CompareTag(kTagBoxReward) ||
        c->CompareTag(kTagValiMoney))
        return CheckRayCast_Greeted(hit);
    ResetPickUp();
}

void CharacterControl::CheckRayCast_Box(const engine::RaycastHit& hit) {
    Box* box = hit.collider->GetComponentInParent<Box>();
    // The Box's own object is stored, not the collider's, because PickUp compares it with
    // box->gameObject() and ResetPickUp looks for the Box component directly on it.
    engine::GameObject* obj = box ? box->gameObject() : hit.collider->gameObject();
    // While a box is carried, another box is neither targeted nor outlined, and the previous
    // target stays as it is.
    if (!goodshold) {
        SwitchTarget(obj);
        ResetHoldPet();
        Hint(kHintBox);
        SetTarget(obj);
        if (box) {
            box->SetEnableOuline(true);
            if (ShowInforItems* card = Hud() ? Hud()->showInforItems.Get() : nullptr) {
                card->gameObject()->SetActive(true);
                card->InforItems(box);
            }
        }
    }
    SetBtnPickUp();
}

void CharacterControl::CheckRayCast_Rack(const engine::RaycastHit& hit) {
    Rack* rack = hit.collider->GetComponentInParent<Rack>();
    engine::GameObject* obj = rack ? rack->gameObject() : hit.collider->gameObject();
    SwitchTarget(obj);
    UIInGame* hud = Hud();
    if (Box* box = goodshold.Get(); box && rack && hud) {
        if (!box->dataBox || box->dataBox->statusBox != StatusBox::Open) {
            Show(hud->btnPlace, false);
        } else {
            // Must be set before CheckPlace below, which tests the box against rackHit. Place
            // later uses the same rack.
            rackHit = rack;
            Show(hud->btnPlace, true);
            GameController* gc = GameController::ins;
            engine::Vector4 blue = gc ? gc->colorOutlineBlue : engine::Vector4(0, 0.55f, 1, 1);
            engine::Vector4 red = gc ? gc->colorOutlineRed : engine::Vector4(1, 0.15f, 0.15f, 1);
            // Blue means the box fits this rack and red that it does not. The button is shown
            // either way, since pressing it on a red rack lets Place tell the player about a
            // mismatch.
            engine::Vector4 colour = CheckPlace(box) ? blue : red;
            if (Shelves* s = rack->shelves.Get()) s->SetOutline(true, colour);
            Tint(hud->btnPlace, colour);
        }
    }
    // A rack cannot be picked up, so the button is hidden even with an empty hand.
    if (hud) Show(hud->btnPickUp, false);
    SetTarget(obj);
    // A cage's front is its rack: the pets and droppings behind it are aimed at through it.
    Shelves* shelves = rack ? rack->shelves.Get() : nullptr;
    if (!goodshold && shelves && shelves->typeShelves == TypeShelves::Cage) CheckRayCast_Pet();
    else ResetHoldPet();
}

void CharacterControl::CheckRayCast_PaymentDesk(const engine::RaycastHit& hit) {
    engine::GameObject* obj = hit.collider->gameObject();
    SwitchTarget(obj);
    if (!CashierAtWork()) {
        SetBtnPickUp();
        if (!goodshold) {
            // Looked up once per aim and kept until ResetPickUp. PickUp enters the checkout only
            // if the desk it hits is this one, so an aiming pass has to come first.
            if (!checkOutHit) checkOutHit = hit.collider->GetComponentInParent<CheckOut>();
            if (CheckOut* c = checkOutHit.Get()) OutlineList(c->outlinableTable, true);
        }
    }
    SetTarget(obj);
}

void CharacterControl::CheckRayCast_Shop(const engine::RaycastHit& hit) {
    int step = Tutorial::CurrentStep();
    // During these tutorial steps the shop is ignored altogether: the method leaves before
    // SwitchTarget, so the earlier target and its highlight are kept.
    if (step >= 1 && step <= 9) return;
    engine::GameObject* obj = hit.collider->gameObject();
    SwitchTarget(obj);
    if (goodshold) {
        SetBtnPickUp();
        return;
    }
    Hint(kHintShop);
    SetTarget(obj);
    OutlineAll(obj, true);
    SetBtnPickUp();
}

void CharacterControl::CheckRayCast_BoxPrice(const engine::RaycastHit& hit) {
    // Leaves before SwitchTarget, so with a box in the hand a price tag changes nothing, not even
    // the earlier target.
    if (goodshold) return;
    PriceOnShelf* tag = hit.collider->GetComponentInParent<PriceOnShelf>();
    // The tag's own object is stored so that ResetPickUp can find PriceOnShelf on it and switch
    // the outline off.
    engine::GameObject* obj = tag ? tag->gameObject() : hit.collider->gameObject();
    SwitchTarget(obj);
    Hint(kHintBoxPrice);
    ResetHoldPet();
    SetTarget(obj);
    if (tag) tag->SetOutline(true);
    SetBtnPickUp();
}

void CharacterControl::CheckRayCast_Board(const engine::RaycastHit& hit) {
    engine::GameObject* obj = hit.collider->gameObject();
    SwitchTarget(obj);
    if (goodshold) return;
    // A statusStore of 1 means open. Unlike the price tag, the board drops the previous target
    // even when a box is carried, but does not become a target itself then.
    bool open = GameController::ins && GameController::ins->statusStore == 1;
    Hint(open ? kHintBoardOpen : kHintBoardClosed);
    SetTarget(obj);
    OutlineAll(obj, true);
    SetBtnPickUp();
}

void CharacterControl::CheckRayCast_Shelves(const engine::RaycastHit& hit) {
    Shelves* shelves = hit.collider->GetComponentInParent<Shelves>();
    engine::GameObject* obj = shelves ? shelves->gameObject() : hit.collider->gameObject();
    SwitchTarget(obj);
    if (!goodshold) Hint(kHintShelves);
    SetTarget(obj);
    SetBtnPickUp();

    // The fixture stays the main target while a second ray looks for a pet or dropping inside it.
    // Here this happens even with a box in the hand, whereas the rack path requires an empty one.
    CheckRayCast_Pet();
}

void CharacterControl::CheckRayCast_Pet() {
    engine::RaycastHit inner;
    if (!Ray(layerMaskPet, inner) || !inner.collider) {
        ResetHoldPet();
        return;
    }
    UIInGame* hud = Hud();
    if (inner.collider->CompareTag(kTagGoods)) {
        Goods* goods = inner.collider->GetComponentInParent<Goods>();
        NPC_Pet* pet = goods ? goods->GetComponent<NPC_Pet>() : nullptr;
        // Goods that are not a pet standing in a rack are passed over, and whatever pet or
        // dropping was aimed at before stays selected.
        if (!pet || !GameController::IsPet(goods->goodsType) || !pet->rack) return;
        // Another pet of the same cage: the aim moves to it, buttons and card with it.
        if (petHit && petHit.Get() != pet) ResetHoldPet();
        goods->SetOutline(true);
        // The buttons and the card are set up once, when petHit is empty. The reset above empties
        // it on a change of pet, which is what makes the card switch to the new one.
        if (!petHit) {
            if (hud) {
                Show(hud->btnCaress, true);
                Show(hud->btnEat, true);
                if (ShowInforPet* card = hud->showInforPet.Get()) {
                    card->gameObject()->SetActive(true);
                    card->goodsSelect = goods;
                }
            }
            petHit = pet;
        }
        return;
    }
    if (inner.collider->CompareTag(kTagExcrement)) {
        engine::GameObject* dropping = inner.collider->gameObject();
        // Stores the object that carries Excrement, because InteractPet looks for that component
        // directly on excrementHit.
        if (Excrement* e = inner.collider->GetComponentInParent<Excrement>()) dropping = e->gameObject();
        if (excrementHit && excrementHit.Get() != dropping) ResetHoldPet();
        if (!excrementHit) {
            if (hud) Show(hud->btnCleanUp, true);
            excrementHit = dropping;
            OutlineAll(dropping, true);
        }
        return;
    }
    ResetHoldPet();
}

void CharacterControl::CheckRayCast_Greeted(const engine::RaycastHit& hit) {
    // These targets need an empty hand; with a box held the method leaves the earlier target
    // untouched.
    if (goodshold) return;
    engine::Collider* c = hit.collider;
    engine::GameObject* obj = c->gameObject();
    SwitchTarget(obj);
    ResetHoldPet();
    // This is the collider's own object, which may lie below the BoxReward. ResetPickUp and PickUp
    // therefore search its parents for the crate.
    SetTarget(obj);
    GameController* gc = GameController::ins;
    if (c->CompareTag(kTagStoreEmployee)) {
        // Both greeters light up together.
        StoreEmployee* greeters = gc ? gc->storeEmployee.Get() : nullptr;
        OutlineAll(greeters ? greeters->gameObject() : obj, true);
    } else if (c->CompareTag(kTagBoxReward)) {
        if (BoxReward* crate = c->GetComponentInParent<BoxReward>())
            OutlineCrate(crate, true);
        else
            OutlineAll(obj, true);
    } else {
        OutlineAll(obj, true);
    }
    SetBtnPickUp();
}

// Undoes what the CheckRayCast methods switched on, telling the kinds apart by the component or
// tag on the stored target. A new kind of highlight needs its counterpart here, or it will stay
// lit. Calling this with no target is allowed.
void CharacterControl::ResetPickUp() {
    UIInGame* hud = Hud();
    if (hud) Show(hud->btnPickUp, false);
    if (engine::GameObject* target = goodsPickUp.Get()) {
        if (Box* box = target->GetComponent<Box>()) {
            if (hud)
                if (ShowInforItems* card = hud->showInforItems.Get()) card->gameObject()->SetActive(false);
            box->SetEnableOuline(false);
        } else if (PriceOnShelf* tag = target->GetComponent<PriceOnShelf>()) {
            tag->SetOutline(false);
        } else if (Rack* rack = target->GetComponent<Rack>()) {
            if (Shelves* s = rack->shelves.Get()) s->SetOutline(false, engine::Vector4(1));
        } else if (target->GetComponent<Shelves>()) {
            // Leaving the cage leaves its pet and droppings too.
            ResetHoldPet();
        } else if (target->CompareTag(kTagStoreEmployee)) {
            GameController* gc = GameController::ins;
            StoreEmployee* greeters = gc ? gc->storeEmployee.Get() : nullptr;
            OutlineAll(greeters ? greeters->gameObject() : target, false);
        } else if (BoxReward* crate = target->GetComponentInParent<BoxReward>()) {
            OutlineCrate(crate, false);
        } else {
            OutlineAll(target, false);
        }
        goodsPickUp = nullptr;
    }
    // Done outside the target test, so a remembered rack or checkout loses its outline even when
    // goodsPickUp is already empty.
    if (Rack* rack = rackHit.Get())
        if (Shelves* s = rack->shelves.Get()) s->SetOutline(false, engine::Vector4(1));
    rackHit = nullptr;
    if (CheckOut* c = checkOutHit.Get()) OutlineList(c->outlinableTable, false);
    checkOutHit = nullptr;
    if (hud) Show(hud->btnPlace, false);
    if (Tutorial* t = Tutorial::Current()) t->AimOnTrashCan(false);
    // Aiming away during a long press stops its timer. shelvesHold itself keeps its value, so it
    // does not prove that a fixture is being carried; isShelvesHold must be tested as well.
    if (shelvesHold) ResetTimeDragShelves();
}

void CharacterControl::ResetHoldPet() {
    UIInGame* hud = Hud();
    // Pet and dropping are cleared independently, and each one's buttons are touched only if it
    // was set. The call is therefore cheap to repeat on frames where nothing is aimed at.
    if (NPC_Pet* pet = petHit.Get()) {
        if (hud) {
            Show(hud->btnCaress, false);
            Show(hud->btnEat, false);
            if (ShowInforPet* card = hud->showInforPet.Get()) card->gameObject()->SetActive(false);
        }
        if (Goods* goods = pet->GetComponent<Goods>()) goods->SetOutline(false);
    }
    petHit = nullptr;
    if (engine::GameObject* dropping = excrementHit.Get()) {
        if (hud) Show(hud->btnCleanUp, false);
        OutlineAll(dropping, false);
    }
    excrementHit = nullptr;
}

bool CharacterControl::CheckPlace(Box* box) const {
    // Without a rack under the aim the answer is false. Otherwise the box itself decides, and both
    // the button colour and Place rely on that one answer.
    Rack* rack = rackHit.Get();
    return box && rack && box->CheckPlace(rack);
}

void CharacterControl::TimeDragShelves() {
    if (!isShelvesDrag) return;
    // PickUp starts this count, and BtnPickUp's release or an aim that leaves the fixture sets it
    // back to zero. Since Update calls it, the count pauses while isClickUI or the player lock is
    // on.
    timeDragShelves += engine::Time::deltaTime();
    if (UIInGame* hud = Hud()) hud->FillLoadingChangePosShelves(timeDragShelves, kDragShelvesSeconds);
    if (timeDragShelves >= kDragShelvesSeconds) LiftShelves();
}

void CharacterControl::LiftShelves() {
    Shelves* shelves = shelvesHold.Get();
    UIInGame* hud = Hud();
    // If the fixture has gone before the press is complete, the press is cancelled and nothing is
    // lifted.
    if (!shelves) {
        ResetTimeDragShelves();
        return;
    }
    if (hud) {
        Show(hud->btnPickUp, false);
        Show(hud->btnOpenBox, false);
        Show(hud->btnThrow, false);
        Show(hud->btnRotateRight, true);
        Show(hud->btnRotateLeft, true);
        Show(hud->inforDragShelves, true);
        Show(hud->btnCanelShelves, true);
    }
    // The trigger goes on and the obstacle off for as long as the fixture is carried; ResetPlace
    // sets both back.
    shelves->EnableBoxTrigger(true);
    shelves->EnableObstacle(false);
    // Recorded now because FollowShelves moves the fixture later in this same frame. The value
    // counts only while hasPosStartShelves is true.
    posStartShelves = shelves->transform()->position();
    hasPosStartShelves = true;
    // A carried fixture leaves the list, and Place appends it again. Skipping the removal would
    // list it twice after it is put down. Empty references are dropped in the same pass.
    if (GameController* gc = GameController::ins)
        std::erase_if(gc->listShelves, [shelves](const auto& s) { return !s || s.Get() == shelves; });
    timeDragShelves = 0.0f;
    // Both flags change together: from here Update carries the fixture and stops both timing and
    // targeting.
    isShelvesHold = true;
    isShelvesDrag = false;
    if (hud) hud->FillLoadingChangePosShelves(0.0f, kDragShelvesSeconds);
}

void CharacterControl::ResetTimeDragShelves() {
    isShelvesDrag = false;
    timeDragShelves = 0.0f;
    if (UIInGame* hud = Hud())
        if (auto* img = hud->imgLoadingChangePosShelves.Get()) img->gameObject()->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// Hand actions

void CharacterControl::PickUp() {
    if (goodshold) return;
    engine::RaycastHit hit;
    // Casts its own ray at the moment of the press instead of relying on the last frame. For boxes
    // and the payment desk the hit must also match the remembered target, so those act only on
    // what is highlighted.
    if (!Ray(layerMask, hit) || !hit.collider) return;
    engine::Collider* c = hit.collider;
    GameController* gc = GameController::ins;
    UIInGame* hud = Hud();

    if (c->CompareTag(kTagBox)) {
        PlayerSound(&MusicController::pickUpBox);
        Box* box = c->GetComponentInParent<Box>();
        // The box takes the hand itself once it is really picked up: an ad box only after its
        // video has finished, so a video that never shows leaves the hand free.
        if (box && box->gameObject() == goodsPickUp.Get()) box->PickUp(this);
        AdvanceAt({22, 5});
        if (Tutorial* t = Tutorial::Current()) t->BoxPickedUp();
        return;
    }
    if (c->CompareTag(kTagPaymentDesk)) {
        PlayerSound(&MusicController::pickUpBox);
        if (CashierAtWork()) return;
        CheckOut* checkOut = c->GetComponentInParent<CheckOut>();
        if (checkOut && checkOut == checkOutHit.Get()) {
            EnterCheckOut(checkOut);
            AdvanceAt({12});
        }
        return;
    }
    if (c->CompareTag(kTagShop)) {
        int step = Tutorial::CurrentStep();
        // Step 0 and steps from 10 upwards pass; 1 to 9 are refused, as is any negative value.
        if (step != 0 && step <= 9) return;
        if (hud) {
            hud->OnClickShop();
            Show(hud->btnPickUp, false);
        }
        PlayerSound(&MusicController::pickUpBox);
        OutlineAll(c->gameObject(), false);
        if (gc) Show(gc->camShop, true);
        return;
    }
    if (c->CompareTag(kTagShelves)) {
        // Moving fixtures is held back until the tutorial is complete.
        if (!TutorialComplete()) return;
        PlayerSound(&MusicController::pickUpBox);
        // Only begins the long press. TimeDragShelves counts it and LiftShelves does the lifting,
        // so a short tap moves nothing.
        shelvesHold = c->GetComponentInParent<Shelves>();
        isShelvesDrag = bool(shelvesHold);
        return;
    }
    if (c->CompareTag(kTagBoxPrice)) {
        PlayerSound(&MusicController::pickUpBox);
        PriceOnShelf* tag = c->GetComponentInParent<PriceOnShelf>();
        Rack* rack = tag ? tag->rack.Get() : nullptr;
        PanelChangePrice* panel = hud ? hud->panelChangePrice.Get() : nullptr;
        if (!panel) {
            engine::Log::Info("player: no price panel in the scene for this tag");
            return;
        }
        // Step 8 advances only when Open reports success.
        if (panel->Open(rack)) AdvanceAt({8});
        return;
    }
    if (c->CompareTag(kTagBoard)) {
        // The board works from step 11 on, or at any step number once the tutorial counts as
        // complete.
        if (!(Tutorial::CurrentStep() > 10 || TutorialComplete())) return;
        PlayerSound(&MusicController::pickUpBox);
        InforNewDay* day = InforNewDay::ins;
        // Once the day's time has reached its end the status can no longer be changed from the
        // board. Without an InforNewDay the time is not checked.
        if (!gc || (day && day->currentTime >= InforNewDay::kEndOfDaySeconds)) return;
        gc->statusStore += 1;
        gc->SetStatusStore();
        return;
    }
    if (c->CompareTag(kTagGarbage)) {
        PlayerSound(&MusicController::pickUpBox);
        if (Garbage* g = c->GetComponentInParent<Garbage>()) g->CleanUp();
        return;
    }
    if (c->CompareTag(kTagBoxReward)) {
        // Takes the crate from the remembered target and not from this hit, so it opens only after
        // CheckRayCast_Greeted has set it.
        engine::GameObject* target = goodsPickUp.Get();
        if (BoxReward* crate = target ? target->GetComponentInParent<BoxReward>() : nullptr) OpenCrate(crate);
        return;
    }
    if (c->CompareTag(kTagNPCGift)) {
        if (PanelGift* panel = hud ? hud->panelGift.Get() : nullptr) panel->OpenPanel();
        return;
    }
    if (c->CompareTag(kTagValiMoney)) {
        if (PanelGiftVali* panel = hud ? hud->panelGiftVali.Get() : nullptr)
            panel->OpenPanel(c->GetComponentInParent<valiMoney>());
        return;
    }
    if (c->CompareTag(kTagStoreEmployee))
        engine::Log::Debug("player: the panel for \"" + c->tag() + "\" is not in the scene yet");
}

void CharacterControl::Throw() {
    Box* box = goodshold.Get();
    if (!box) return;
    engine::RaycastHit hit;
    TrashCan* can = nullptr;
    if (Ray(layerMask, hit) && hit.collider && hit.collider->CompareTag(kTagTrashCan)) {
        can = hit.collider->GetComponentInParent<TrashCan>();
        // If no TrashCan sits above the hit collider, the shared instance is used, so the box
        // still ends up in a can.
        if (!can) can = TrashCan::ins;
    }
    if (can) {
        can->DestroyGameObj(box);
    } else {
        GameSound(&MusicController::dropBox);
        box->Throw(this);
    }
    // Both ways of letting go of a box end here: racks are enabled again and the hand is emptied,
    // which lets PickUp work once more.
    if (GameController* gc = GameController::ins) gc->EnableRackInShelves(true);
    goodshold = nullptr;
}

void CharacterControl::OpenBox() {
    Box* box = goodshold.Get();
    if (!box) return;
    GameSound(&MusicController::openBox);
    box->OpenBox();
    int fixture = box->dataBox ? FixtureTemplate(box->dataBox->goodsType) : -1;
    // A box of goods stays in the hand, now open and ready for Place. A fixture box goes on and is
    // used up.
    if (fixture < 0) return;
    // Has to come before OpenShelves, which starts the carrying only if shelvesHold is set by
    // then.
    if (GameController* gc = GameController::ins) gc->SpawnShelves(fixture);
    OpenShelves(box);
}

void CharacterControl::OpenShelves(Box* box) {
    if (UIInGame* hud = Hud()) {
        Show(hud->inforDragShelves, true);
        Show(hud->btnOpenBox, false);
        Show(hud->btnThrow, false);
        Show(hud->btnRotateRight, true);
        Show(hud->btnRotateLeft, true);
        // It never stood anywhere: there is no place for a cancel to put it back.
        Show(hud->btnCanelShelves, false);
    }
    hasPosStartShelves = false;
    if (GameController* gc = GameController::ins)
        std::erase_if(gc->listBox, [box](const auto& b) { return !b || b.Get() == box; });
    // The box is taken out of the stored data before saving, so the saved list no longer contains
    // it. box->dataBox is still needed for this, which is why ResetData waits until the end.
    if (DataInGame* data = DataInGame::ins) {
        std::erase(data->dataControllerBox.dataBoxes, box->dataBox);
        data->SaveDataBox();
    }
    // With no fixture in shelvesHold the flag stays false, and Update goes on targeting as usual.
    isShelvesHold = bool(shelvesHold);
    box->gameObject()->SetActive(false);
    box->ResetData();
    goodshold = nullptr;
}

void CharacterControl::Place() {
    GameController* gc = GameController::ins;
    // A carried fixture takes precedence over a box. If the spot is not allowed, the press does
    // nothing and the fixture remains in the player's hands.
    if (isShelvesHold) {
        Shelves* shelves = shelvesHold.Get();
        if (!shelves || !isCanShelvesPlace) return;
        // Counterpart of the removal in LiftShelves. A freshly unpacked fixture enters the list
        // here too.
        if (gc) gc->listShelves.emplace_back(shelves);
        ResetPlace();
        GameSound(&MusicController::putShelves);
        return;
    }
    Box* box = goodshold.Get();
    Rack* rack = rackHit.Get();
    if (!box || !rack) return;
    if (CheckPlace(box)) {
        box->Place(rack);
        AdvanceAt({24});
    }
    Shelves* shelves = rack->shelves.Get();
    GoodsType boxType = box->dataBox ? box->dataBox->goodsType : GoodsType::Null;
    GoodsType rackType = rack->dataRack ? rack->dataRack->goodsType : GoodsType::Null;
    // These messages are checked after a successful placement as well. A wrong kind of fixture is
    // reported first, by the box itself; if the kind fits but the goods differ, say Husky against
    // Pug, the toast appears. When both match, nothing is said, even if CheckPlace refused.
    // Missing data counts as Null.
    if (shelves && shelves->typeShelves != box->typeShelves)
        box->TextInforBox();
    else if (rackType != boxType && Hud())
        Hud()->SpawnTxtInforWrong(kToastOtherGoods);
}

void CharacterControl::RotateShelvesLeft() {
    // shelvesHold is already set during the long press, so isShelvesHold is tested too, to keep a
    // fixture from turning before it is lifted. Left passes 1 and right -1.
    if (Shelves* s = shelvesHold.Get(); s && isShelvesHold) s->RotateShelves(1);
}

void CharacterControl::RotateShelvesRight() {
    if (Shelves* s = shelvesHold.Get(); s && isShelvesHold) s->RotateShelves(-1);
}

// Ends the carrying and returns the fixture to its standing state. It does not add it to
// listShelves, so the caller has to do that.
void CharacterControl::ResetPlace() {
    GameController* gc = GameController::ins;
    if (gc) gc->EnableRackInShelves(true);
    UIInGame* hud = Hud();
    if (hud) {
        Show(hud->inforDragShelves, false);
        Show(hud->btnPlace, false);
        Show(hud->btnRotateRight, false);
        Show(hud->btnRotateLeft, false);
    }
    if (Shelves* s = shelvesHold.Get()) {
        s->EnableBoxTrigger(false);
        s->EnableObstacle(true);
        // front() on an empty vector is undefined, hence the test. Each listed renderer gets the
        // first default material, whatever its place in the list.
        if (!s->materDefault.empty())
            for (const auto& r : s->listMeshRenderer)
                if (r) r->material = s->materDefault.front();
    }
    // Clearing these lets Update return to targeting on its next run, and marks the recorded start
    // position as no longer valid.
    shelvesHold = nullptr;
    isShelvesHold = false;
    hasPosStartShelves = false;
}

// The id selects the action: 0 feeds the aimed-at pet, 1 strokes it and 2 clears the aimed-at
// dropping. Other values do nothing, and so does an action whose target is not set.
void CharacterControl::InteractPet(int id) {
    if (id == 0 || id == 1) {
        NPC_Pet* pet = petHit.Get();
        if (!pet) return;
        Species species = SpeciesOf(PetType(pet));
        Rack* rack = pet->rack.Get();
        // A pet without a rack or close-up still gets its happiness and sounds; only the hand
        // animation is left out.
        HandUpdate* closeUp = rack ? rack->handUpdate.Get() : nullptr;
        if (closeUp) closeUp->gameObject()->SetActive(true);
        if (id == 0) {
            // A meal starts the droppings clock afresh; one still digesting keeps its own.
            if (!pet->isEat) pet->timeShit = 0.0;
            // isEat is set after the test above, which needs the old value to tell a new meal from
            // one still in progress. Feeding is worth 20 happiness, stroking 10.
            pet->isHungry = false;
            pet->isEat = true;
            pet->UpgradeIdPetHappiness(20);
            if (species == Species::Dog) GameSound(&MusicController::dogEat);
            if (species == Species::Cat) GameSound(&MusicController::catEat);
            if (species == Species::Other) GameSound(&MusicController::panda_cabybara_PickuUpandEat);
            GameSound(&MusicController::eatAnimal);
            if (closeUp) closeUp->HandFoods();
            if (rack) rack->ActiveFoods();
        } else {
            pet->UpgradeIdPetHappiness(10);
            pet->isCaress = false;
            if (closeUp) closeUp->HandCaress();
            if (species == Species::Dog) GameSound(&MusicController::dogWhining);
            if (species == Species::Cat) GameSound(&MusicController::catWhining);
        }
        // Drops the selection with its outline and buttons. If the pet is still under the aim, a
        // later targeting pass selects it again.
        ResetHoldPet();
        return;
    }
    if (id == 2) {
        engine::GameObject* dropping = excrementHit.Get();
        if (!dropping) return;
        Excrement* e = dropping->GetComponent<Excrement>();
        NPC_Pet* pet = e ? e->pet.Get() : nullptr;
        Rack* rack = e ? e->rack.Get() : nullptr;
        // The count and the happiness change only if the pet is still known and stands in a rack;
        // the dropping is removed in either case.
        if (pet && pet->rack) {
            pet->UpgradequantityExcrement(-1);
            pet->UpgradeIdPetHappiness(10);
        }
        // This empties excrementHit, so the code below works with the local pointers taken
        // beforehand.
        ResetHoldPet();
        HandUpdate* closeUp = rack ? rack->handUpdateWipeShit.Get() : nullptr;
        if (!closeUp || !e) {
            // No close-up to wipe them in: they go at once.
            if (pet) std::erase_if(pet->listExcrement, [dropping](const auto& r) { return !r || r.Get() == dropping; });
            dropping->SetActive(false);
            return;
        }
        closeUp->gameObject()->SetActive(true);
        // The close-up is told which dropping to wipe before the wiping starts.
        closeUp->excrement = e;
        closeUp->HandWipeShit();
    }
}

} // namespace Tovanix
