/*
 * Runs one customer's visit, from popping in at the door to going back to the pool. Init draws a
 * wish list and picks a fixture; after that Update polls three flags each frame, isGoPay, isMove
 * and isGoHome, and walks the body to the counter, the rack or home. At a rack, FindTheGoods picks
 * a unit, BuyGoods reserves it and starts a clip, and PickUpGoods moves it to the hand. Timed
 * pauses run as one coroutine guarded by token_, which CancelContinuations raises. ResetDataNPC
 * must undo everything a visit sets, because the same body is used again.
 */
#include "game/people/NPC.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "game/Utilities/Common/RandomExtension.h"
#include "game/people/AnimNPC.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC_Pet.h"
#include "game/people/NpcChatBox.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/Goods.h"
#include "game/world/InforNewDay.h"
#include "game/world/MusicController.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <algorithm>
#include <cmath>

namespace Tovanix {

namespace {

// How fast a customer walks off a mesh when no hub says.
constexpr float kOffMeshSpeed = 2.0f;

float PlanarDistance(const engine::Vector3& a, const engine::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

float Distance(const engine::Vector3& a, const engine::Vector3& b) { return glm::length(a - b); }

// Goes by the kind in each rack's data, not by the units in its slots, so a match does not promise
// that there is something to take. FindTheGoods finds that out at the rack.
bool HoldsKind(const Shelves& shelves, GoodsType kind) {
    return std::any_of(shelves.listRack.begin(), shelves.listRack.end(), [kind](const engine::Ref<Rack>& r) {
        return r && r->dataRack && r->dataRack->goodsType == kind;
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

void NPC::Awake() {
    // The authored height scale serves as the rest size on all three axes. It has to be read
    // before ScaleNPC sets the scale to zero, and a zero, negative or non-finite value falls back
    // to 1 so the body still grows to a visible size.
    const float y = transform()->localScale().y;
    scaleX = std::isfinite(y) && y > 0.0f ? y : 1.0f;
    if (!navMesh) navMesh = GetComponent<engine::NavMeshAgent>();
    if (!animNPC) animNPC = GetComponent<AnimNPC>();
}

void NPC::OnEnable() { counted_ = false; }

AnimNPC* NPC::Anim() {
    if (!animNPC) {
        // A body made without a driver still goes through its visit: the driver runs every
        // clip's steps at once when there is nothing to play them on.
        animNPC = GetComponent<AnimNPC>();
        if (!animNPC) animNPC = gameObject()->AddComponent<AnimNPC>();
        animNPC->GetStart(this);
    }
    return animNPC.Get();
}

// Prepares the body for a new visit. idNpcVip must be set before this call, since RefreshMeshNPC
// picks the body by it, and posGoHome has to be known before RotateNPC turns towards it.
void NPC::NPCGetComponent() {
    Anim()->GetStart(this);
    if (NpcChatBox* box = npcChatBox.Get()) box->AddCamera();
    if (!navMesh) navMesh = GetComponent<engine::NavMeshAgent>();
    if (engine::NavMeshAgent* agent = navMesh.Get(); agent && GameController::ins)
        agent->SetSpeed(GameController::ins->speedNpc);
    path.Clear();
    posGoHome = GameExtension::PointNpcGoHome();
    RotateNPC(posGoHome);
    RefreshMeshNPC();
    ScaleNPC();
}

// Shows exactly one body. With five bodies the VIP guest gets index 4 and others draw 0 to 3; with
// a single body the upper bound is held at 1, so the draw gives index 0.
void NPC::RefreshMeshNPC() {
    const int count = int(listMeshNPC.size());
    if (count == 0) return;
    // The VIP guest wears the last body; nobody else ever does, unless it is the only one.
    const int shown = idNpcVip == 1 ? count - 1 : engine::Random::Range(0, std::max(1, count - 1));
    for (int i = 0; i < count; ++i)
        if (engine::GameObject* body = listMeshNPC[std::size_t(i)].Get()) body->SetActive(i == shown);
}

void NPC::ScaleNPC() {
    engine::Transform* t = transform();
    // An earlier scale tween still running would write the same scale as the new one, so it is
    // ended first.
    engine::Tweens::KillTweensOf(t);
    t->SetLocalScale(engine::Vector3(0.0f));
    engine::Tweens::Scale(t, engine::Vector3(scaleX), kPopInSeconds).SetEase(engine::Ease::Linear);
}

// Turns to face the target on the ground plane. The angle is taken from target to customer and
// then turned by half a circle: standing at the origin with the target at z = 5, atan2(0, -5) is
// 180 degrees, less 180 gives yaw 0, which looks along +z.
void NPC::RotateNPC(const engine::Vector3& target) {
    const engine::Vector3 p = transform()->position();
    SetYaw(std::atan2(p.x - target.x, p.z - target.z) * engine::Mathf::Rad2Deg - 180.0f);
}

void NPC::SetYaw(float yaw) { transform()->SetEulerAngles({0.0f, yaw, 0.0f}); }

void NPC::UpgradePriority(int priority) {
    // The spawner's count only grows; the agent knows 0 (first) to 99 (last) only.
    avoidancePriority = std::clamp(priority, 0, kMaxPriority);
    if (engine::NavMeshAgent* agent = navMesh.Get()) agent->SetAvoidancePriority(avoidancePriority);
}

// The wish is kept in agentOn_ even when there is no agent, because WalkTo reads it: a customer
// switched off stands still in a scene without a mesh too.
void NPC::EnableNashmesh(bool isCheck) {
    agentOn_ = isCheck;
    if (engine::NavMeshAgent* agent = navMesh.Get(); agent && agent->enabled() != isCheck) agent->SetEnabled(isCheck);
}

void NPC::SeVolumeNPC() {
    if (engine::AudioSource* source = ausNPC.Get()) source->SetVolume(engine::PlayerPrefs::GetFloat("SaveSound", 1.0f));
}

void NPC::Talk(int line) {
    if (NpcChatBox* box = npcChatBox.Get()) box->Talk(line);
}

// ---------------------------------------------------------------------------------------------
// The wish list

int NPC::MaxGoodsCanBuy(int kinds) const {
    // The VIP guest wants each kind on offer. Others draw from 1 up to the cap or the number of
    // kinds, whichever is lower; the upper end of an integer Range is left out, hence the + 1.
    if (idNpcVip == 1) return kinds;
    return engine::Random::Range(1, std::min(kinds + 1, kMaxWishKinds + 1));
}

// Ends in one of two states: walking to a chosen fixture, or heading home because there is no
// store, nothing on offer, no stocked fixture, or ChooseShelves found no place.
void NPC::Init() {
    GameController* gc = GameController::ins;
    if (!gc) {
        engine::Log::Warning(engine::Str("NPC '", name(), "': no store to shop in; it walks home"));
        isGoHome = true;
        return;
    }
    gc->AddNPCInStore(this);
    listNPCWantBuyGoods.clear();
    listShelves.clear();
    idWantBuyGoods = 0;

    std::vector<GoodsType> kinds = gc->ListAvailableGoods();
    if (kinds.empty()) {
        isGoHome = true;
    } else {
        isMove = true;
        Utilities::Common::RandomExtension::Shuffle(kinds);
        idQueuing = -1;
        const int wished = MaxGoodsCanBuy(int(kinds.size()));
        // The kinds were shuffled, so taking the first entries is a random pick that uses no entry
        // twice. An ordinary customer wants 1 or 2 units of each.
        for (int i = 0; i < wished; ++i) {
            const int quantity = idNpcVip == 1 ? kVipQuantity : engine::Random::Range(1, 3);
            listNPCWantBuyGoods.push_back({quantity, kinds[std::size_t(i)]});
        }
        Utilities::Common::RandomExtension::Shuffle(listNPCWantBuyGoods);

        for (const auto& ref : gc->listShelves)
            if (Shelves* s = ref.Get(); s && s->CheckProductsOnTheShelves()) listShelves.emplace_back(s);
        if (listShelves.empty()) {
            isMove = false;
            isGoHome = true;
        } else {
            // May itself send the customer home when no listed fixture has the first wish or its
            // points are all taken, so isMove can be off again after this.
            ChooseShelves();
        }
    }
    // Customers who turn straight for home are counted too. counted_ remembers it, so that
    // ResetDataNPC takes off exactly what was added here.
    if (!isPedestrian) {
        gc->numberNPC += 1;
        counted_ = true;
    }
}

// Returns the first fixture in list order with a rack for the wish under the cursor, or null when
// the cursor is outside the wish list or nothing matches. It claims nothing.
Shelves* NPC::SetShelves() const {
    if (idWantBuyGoods < 0 || idWantBuyGoods >= int(listNPCWantBuyGoods.size())) return nullptr;
    const GoodsType kind = listNPCWantBuyGoods[std::size_t(idWantBuyGoods)].goodsType;
    for (const auto& ref : listShelves)
        if (Shelves* s = ref.Get(); s && HoldsKind(*s, kind)) return s;
    return nullptr;
}

// Entries are emptied rather than erased, since the index of an entry is the number of the
// standing point and other customers keep theirs in idSlot.
void NPC::ReleaseClaim(Shelves* shelves) {
    if (!shelves) return;
    for (auto& claim : shelves->npcBuyGoods)
        if (claim.Get() == this) claim = nullptr;
}

// Sets the fixture and standing point for the current wish, giving up the claim at the previous
// fixture first. An empty fixture list changes nothing. If no fixture has the kind, or the one
// found is full, the customer stops shopping and pays for what it has or goes home.
void NPC::ChooseShelves() {
    if (listShelves.empty()) return;
    if (Shelves* s = SetShelves()) {
        Shelves* before = shelvesSlect.Get();
        if (before && before != s) ReleaseClaim(before);
        shelvesSlect = s;
        // A point it already holds there is kept: a customer never holds two.
        auto held = std::find(s->npcBuyGoods.begin(), s->npcBuyGoods.end(), engine::Ref<NPC>(this));
        if (held != s->npcBuyGoods.end()) {
            idSlot = int(held - s->npcBuyGoods.begin());
            return;
        }
        if (!s->CheckFullSlot()) {
            idSlot = s->IdSlot(this);
            return;
        }
    }
    GoPayOrGoHome();
}

// ---------------------------------------------------------------------------------------------
// Every frame

void NPC::Update() {
    GameController* gc = GameController::ins;
    // Set again each frame so that a change of the hub's speed also reaches customers already on
    // their way.
    if (engine::NavMeshAgent* agent = navMesh.Get(); agent && gc) agent->SetSpeed(gc->speedNpc);
    // The order gives the flags their rank: MoveToCheckOut clears isMove before MoveBuyGoods reads
    // it. GoHome comes last because it may reset the customer and switch the object off, after
    // which the rest of the frame must not run.
    MoveToCheckOut();
    MoveBuyGoods();
    GoHome();
    if (!gameObject()->activeSelf()) return; // back in the pool
    // The walk cycle keeps pace with the feet: the agent's speed, or the straight-line step's off a mesh.
    const engine::Vector3 v = AgentOnMesh() ? navMesh->velocity() : engine::Vector3(0.0f);
    Anim()->SetWalkSpeed(AgentOnMesh() ? std::hypot(v.x, v.z) : (gc ? gc->speedNpc : kOffMeshSpeed));
    CheckPath();
}

// Velocity and destination may be asked of an agent only while it is enabled and standing on a
// mesh, so callers check here first.
bool NPC::AgentOnMesh() const {
    const engine::NavMeshAgent* agent = navMesh.Get();
    return agent && agent->enabled() && agent->isOnNavMesh();
}

void NPC::WalkTo(const engine::Vector3& target) {
    if (!agentOn_) return;
    if (AgentOnMesh()) {
        navMesh->SetDestination(target);
        return;
    }
    // No mesh under it (a scene without one): straight there.
    GameController* gc = GameController::ins;
    // Covers speed times frame time: at speed 2 and a frame of 0.05 s the step is 0.1, so a target
    // 3 away is approached by a thirtieth of the gap. Within one step the body lands on the
    // target, which avoids overshooting and a division by zero.
    const float step = (gc ? gc->speedNpc : kOffMeshSpeed) * engine::Time::deltaTime();
    engine::Transform* t = transform();
    engine::Vector3 p = t->position();
    const engine::Vector3 d = target - p;
    const float len = glm::length(d);
    if (len <= step || len < 1e-6f) p = target;
    else p += d * (step / len);
    t->SetPosition(p);
    // Without movement on the ground plane there is no direction to face, and atan2(0, 0) would
    // snap the body to yaw 0.
    if (d.x * d.x + d.z * d.z > 1e-8f) SetYaw(std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg);
}

// Falls back step by step: the claimed point, the first point when idSlot is out of range, the
// fixture itself when that point is missing, and the customer's own position when no fixture is
// chosen.
engine::Vector3 NPC::BuyPoint() const {
    const Shelves* s = shelvesSlect.Get();
    if (!s) return transform()->position();
    const auto& points = s->listPointNPCBuyGoods;
    std::size_t i = idSlot >= 0 && std::size_t(idSlot) < points.size() ? std::size_t(idSlot) : 0;
    if (i < points.size() && points[i]) return points[i]->transform()->position();
    return s->transform()->position();
}

void NPC::MoveBuyGoods() {
    if (!isMove || !shelvesSlect) return;
    const engine::Vector3 target = BuyPoint();
    // Within reach this looks at the rack every frame until a step below switches isMove off or
    // drops the fixture. FindTheGoods may clear shelvesSlect, which is why it is read again before
    // turning to it.
    if (Distance(transform()->position(), target) < kBuyReach) {
        FindTheGoods();
        if (Shelves* s = shelvesSlect.Get()) RotateNPC(s->transform()->position());
        return;
    }
    Anim()->SetAnimWalk();
    WalkTo(target);
    GameController* gc = GameController::ins;
    // Asked only while walking: a customer on its way to a rack turns back once the status is no
    // longer 1, while one already at its point goes on.
    if (gc && gc->statusStore != 1) GiveUp();
}

void NPC::MoveToCheckOut() {
    if (!isGoPay) return;
    isMove = false;
    CheckOut* counter = CheckOut::ins;
    if (Distance(transform()->position(), pointGoPay) < kQueueReach) {
        if (counter) counter->isWait = true;
        // The arrived customer stands still with its agent off. Slot 0 has its goods laid out at
        // once, the other slots just take the waiting direction. Clearing isGoPay ends the
        // polling, so this runs once per walk.
        EnableNashmesh(false);
        Anim()->SetAnimWaitingForPayment();
        if (idQueuing == 0) {
            if (counter) counter->ShowGoods(0);
        } else {
            SetYaw(kWaitingYaw);
        }
        isGoPay = false;
        return;
    }
    Anim()->SetAnimWalk();
    EnableNashmesh(true);
    WalkTo(pointGoPay);
}

// Going home outranks the other two goals, so both of their flags are cleared each frame. On
// arrival the whole visit is reset and the object is switched off.
void NPC::GoHome() {
    if (!isGoHome) return;
    isMove = false;
    isGoPay = false;
    // The point lies a little above the street: only the ground plane counts.
    if (PlanarDistance(transform()->position(), posGoHome) < kHomeReach) {
        isGoHome = false;
        ResetDataNPC();
        return;
    }
    EnableNashmesh(true);
    Anim()->SetAnimWalk();
    WalkTo(posGoHome);
}

// Tests the way to the chosen fixture each frame. The first incomplete path sets isPath, which
// ends the test for the rest of the visit, and makes the customer give up. The end of the day is
// likewise handled once per visit, through isEndDay.
void NPC::CheckPath() {
    if (!isPath && shelvesSlect && AgentOnMesh()) {
        const bool reachable = engine::NavMesh::CalculatePath(transform()->position(), BuyPoint(), path) &&
                               path.status == engine::NavMeshPathStatus::Complete;
        if (!reachable) {
            isPath = true;
            GiveUp();
        }
    }
    InforNewDay* day = InforNewDay::ins;
    if (!isEndDay && day && day->IsEndDay()) {
        if (shelvesSlect) GiveUp();
        isEndDay = true;
    }
}

// ---------------------------------------------------------------------------------------------
// At the rack

bool NPC::IsShopping() const {
    // The gate for everything that resumes after a pause or a clip: in the meantime the customer
    // may have joined the queue, turned for home or been switched off.
    return gameObject()->activeInHierarchy() && !isPedestrian && !isGoHome && !isGoPay && idQueuing < 0;
}

bool NPC::IsCheckInventory() const {
    return std::any_of(inventory.begin(), inventory.end(), [](const auto& e) { return e.quantity > 0; });
}

// Despite its name this is true while some wish is still open. An empty wish list gives false,
// meaning that the customer is done.
bool NPC::IsCheckBuyEnoughGoods() const {
    return std::any_of(listNPCWantBuyGoods.begin(), listNPCWantBuyGoods.end(),
                       [](const auto& e) { return e.quantity != 0; });
}

// The two lists are parallel, one entry per slot. A Null kind means that the slot is empty or that
// another customer has reserved its unit, even though the object is still in place.
bool NPC::IsTakeable(const Rack& rack, int slot) {
    if (slot < 0 || std::size_t(slot) >= rack.listSlotGoods.size() || std::size_t(slot) >= rack.listGoodsObj.size())
        return false;
    if (rack.listSlotGoods[std::size_t(slot)] == GoodsType::Null) return false;
    const engine::GameObject* obj = rack.listGoodsObj[std::size_t(slot)].Get();
    if (!obj || !obj->activeInHierarchy()) return false;
    // A unit from a box holds its slot while it flies there; it is the rack's to give only
    // once it sits on its slot point.
    const engine::Transform* parent = obj->transform()->parent();
    const auto& points = rack.goodsLocation.listPoint;
    if (std::size_t(slot) < points.size() && points[std::size_t(slot)])
        return parent == points[std::size_t(slot)]->transform();
    // A slot without a point of its own has its unit hanging directly on the rack.
    return parent == rack.transform();
}

// Makes one decision per call. The reasons to stop shopping come first, then the cursor moves past
// wishes this fixture can't serve, one per call, and finally the price decides between Refuse and
// BuyGoods.
void NPC::FindTheGoods() {
    if (!IsShopping()) return;
    listIdGoods.clear();
    if (gaveUp_) {
        GoPayOrGoHome();
        return;
    }
    if (sumGoodsType >= kMaxItems) {
        // GoPay keeps the claim when the queue is full, so it is released here for other shoppers.
        ReleaseClaim(shelvesSlect.Get());
        GoPay();
        return;
    }
    if (!IsCheckBuyEnoughGoods()) {
        GoPayOrGoHome();
        return;
    }
    // The cursor has passed all wishes, so this fixture has nothing more to give. The next one is
    // chosen after a pause, or the visit ends when none are left.
    if (idWantBuyGoods >= int(listNPCWantBuyGoods.size())) {
        if (!listShelves.empty()) StartContinuation(DelayChooseShelves(token_));
        else GoPayOrGoHome();
        return;
    }
    const Data_NPC::DataNPCWantBuyGoods& wish = listNPCWantBuyGoods[std::size_t(std::max(idWantBuyGoods, 0))];
    if (wish.quantity == 0) {
        BuyOtherThings();
        return;
    }
    Shelves* shelves = shelvesSlect.Get();
    if (!shelves) {
        GoPayOrGoHome();
        return;
    }
    Rack* rack = nullptr;
    for (const auto& ref : shelves->listRack)
        if (Rack* r = ref.Get(); r && r->dataRack && r->dataRack->goodsType == wish.goodsType) {
            rack = r;
            break;
        }
    rackSelect = rack;
    if (!rack) {
        BuyOtherThings();
        return;
    }
    for (int i = 0; i < int(rack->listSlotGoods.size()); ++i)
        if (IsTakeable(*rack, i)) listIdGoods.push_back(i);
    if (listIdGoods.empty()) {
        BuyOtherThings();
        return;
    }
    const std::shared_ptr<DataPriceMarket>& entry = rack->dataRack->dataPriceMarket;
    if (!entry) {
        engine::Log::Warning(engine::Str("NPC '", name(), "': rack '", rack->name(), "' has no price for ",
                                         GoodsTypeName(wish.goodsType), "; the customer passes it by"));
        listIdGoods.clear();
        BuyOtherThings();
        return;
    }
    // The customer has to stand still with isMove off while the clip plays; otherwise MoveBuyGoods
    // would look again on the next frame and start a second purchase.
    EnableNashmesh(false);
    isMove = false;
    // The limit itself is already refused. With a markup of 0.5, a market price of 10 would be
    // accepted up to just under 15.
    const float market = entry->marketPrice;
    if (entry->priceCurrent >= market + market * kRefusalMarkup) Refuse();
    else BuyGoods();
}

void NPC::Refuse() {
    // Must be set before the clip starts, because the clip may end at once and EndDisappointed
    // ignores an end that no refusal is waiting for.
    refusing_ = true;
    Talk(kLineTooExpensive);
    if (MusicController* hub = MusicController::ins) hub->SetSoundInGame(hub->femaleDisappointed);
    if (GameController* gc = GameController::ins) {
        const engine::Vector3 p = transform()->position();
        gc->SpawnEmojiNpc(0, p.x, p.y + kEmojiHeight, p.z);
    }
    Anim()->SetAnimDisappointed(); // last: without a clip its end comes at once
}

void NPC::EndDisappointed() {
    if (!refusing_) return;
    refusing_ = false;
    if (!IsShopping()) return;
    // The draw is 0 to 99 and the bound is included, so a bound of 30 would let 31 out of 100
    // customers buy after all.
    if (engine::Random::Range(0, 100) <= kBuyAnywayMax) BuyGoods();
    else RemoveGoods();
}

// Drops the refused wish. The cursor stays where it is and so points at the wish that moved up
// into its place.
void NPC::RemoveGoods() {
    if (idWantBuyGoods >= 0 && idWantBuyGoods < int(listNPCWantBuyGoods.size()))
        listNPCWantBuyGoods.erase(listNPCWantBuyGoods.begin() + idWantBuyGoods);
    isMove = true;
    EnableNashmesh(true);
    ChooseShelves();
    // Looks at once from where it stands, at whichever fixture it has chosen now.
    FindTheGoods();
}

// Moves on to the next wish. The customer usually still stands at its point, so with isMove on,
// the next frame looks again with the new cursor.
void NPC::BuyOtherThings() {
    idWantBuyGoods += 1;
    isMove = true;
    EnableNashmesh(true);
}

// Reserves a unit and starts the reach; the unit itself changes hands in PickUpGoods. A
// reservation still pending blocks a second one, as taking_ holds just one.
void NPC::BuyGoods() {
    if (!IsShopping() || taking_.pending()) return;
    Rack* rack = rackSelect.Get();
    if (!rack || listIdGoods.empty()) {
        BuyOtherThings();
        return;
    }
    const int slot = listIdGoods.back();
    // Time may have passed since the look (a refusal's clip): someone may have taken it.
    if (!IsTakeable(*rack, slot)) {
        BuyOtherThings();
        return;
    }
    const GoodsType type = rack->listSlotGoods[std::size_t(slot)];
    const bool pet = GameController::IsPet(type);
    // A pet below the happiness limit is passed over before anything is reserved, so there is
    // nothing to undo.
    if (pet && rack->dataRack->idPetHappiness < kPetHappinessMin) {
        BuyOtherThings();
        return;
    }
    // Setting the slot to Null makes IsTakeable fail for other customers during the clip. taking_
    // keeps what is needed to finish the reach or to put the kind back, and the item counts
    // towards kMaxItems from here on.
    rack->listSlotGoods[std::size_t(slot)] = GoodsType::Null; // reserved; the unit stays until the reach
    taking_ = {rack, slot, rack->listGoodsObj[std::size_t(slot)], type};
    sumGoodsType += 1;
    if (pet) {
        Talk(kLinePetFirst + engine::Random::Range(0, 2));
    } else if (const auto& entry = rack->dataRack->dataPriceMarket;
               entry && entry->priceCurrent <= entry->importPrice) {
        Talk(kLineBargain);
    }
    Anim()->SetAnimPickUp(rack->index); // last: without a clip the reach happens at once
}

void NPC::PickUpGoods() {
    if (listIdGoods.empty() || !taking_.pending()) return;
    // The customer was sent elsewhere during the clip, so the reservation is returned instead of
    // completed.
    if (!IsShopping()) {
        CancelContinuations();
        return;
    }
    MoveObjToHand();
}

void NPC::MoveObjToHand() {
    // Copied and cleared first: from here on the unit is no longer a reservation, and a later
    // CancelContinuations must not put it back on the rack.
    const Taking take = taking_;
    taking_ = {};
    Rack* rack = take.rack.Get();
    engine::GameObject* obj = take.obj.Get();
    const std::size_t slot = std::size_t(take.slot);
    if (!rack || !obj || slot >= rack->listGoodsObj.size() || rack->listGoodsObj[slot].Get() != obj) {
        // The fixture was sold or cleared while the customer reached for it.
        sumGoodsType = std::max(0, sumGoodsType - 1);
        engine::Log::Warning(engine::Str("NPC '", name(), "': the ", GoodsTypeName(take.type),
                                         " it reached for is gone; nothing taken"));
        return;
    }
    std::shared_ptr<DataPriceMarket> entry = rack->dataRack ? rack->dataRack->dataPriceMarket : nullptr;
    if (auto* goods = obj->GetComponent<Goods>()) goods->dataPriceMarket = entry;
    if (GameController::IsPet(take.type)) {
        if (auto* pet = obj->GetComponent<NPC_Pet>()) {
            pet->DestroyExcrement();
            pet->rack = nullptr;
        }
        if (auto* collider = obj->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    }
    {
        // The unpaid record and the rack's shorter count reach the disk together: a kill in
        // between would credit a unit still on the rack, or lose one.
        engine::PlayerPrefs::FlushScope flush;
        // The unit is recorded as unpaid at its unit price, or at zero when the rack has no price
        // entry.
        if (DataInGame* data = DataInGame::ins) data->AddDataProductPurchased(take.type, entry ? entry->UnitPrice : 0.0f);
        rack->listGoodsObj[slot] = nullptr;
        rack->RemoveGoods();
    }

    listGoodsObj.emplace_back(obj);
    AddItem(take.type);

    engine::Transform* t = obj->transform();
    // Detached with its world position kept, so it flies from where it stood. Having no parent
    // also marks it as in flight: the end of the tween leaves it alone if something has given it a
    // parent by then.
    t->SetParent(nullptr, true);
    engine::Tweens::KillTweensOf(t);
    engine::GameObject* hand = handPickUp.Get();
    const engine::Vector3 to = hand ? hand->transform()->position() : transform()->position();
    engine::Ref<engine::GameObject> unit(obj);
    engine::Ref<engine::GameObject> handRef(hand ? hand : gameObject());
    engine::Tweens::Move(t, to, kToHandSeconds).SetEase(engine::Ease::Linear).OnComplete([unit, handRef] {
        engine::GameObject* go = unit.Get();
        engine::GameObject* into = handRef.Get();
        // Laid on the counter meanwhile: it stays there.
        if (!go || !into || go->transform()->parent()) return;
        go->transform()->SetParent(into->transform(), false);
        go->transform()->SetLocalPosition(engine::Vector3(0.0f));
        // Out of sight in the hand; the counter shows it again.
        if (go->transform()->childCount() > 0) go->transform()->GetChild(0)->gameObject()->SetActive(false);
    });

    // The wish under the cursor is the one reached for; it moves on when fulfilled, and the
    // cursor then points at the next one.
    int wish = idWantBuyGoods;
    // The cursor normally still points at the kind taken; if not, the wish is looked up by kind,
    // and none may be left.
    if (wish < 0 || wish >= int(listNPCWantBuyGoods.size()) ||
        listNPCWantBuyGoods[std::size_t(wish)].goodsType != take.type) {
        auto it = std::find_if(listNPCWantBuyGoods.begin(), listNPCWantBuyGoods.end(),
                               [&](const auto& w) { return w.goodsType == take.type; });
        wish = it == listNPCWantBuyGoods.end() ? -1 : int(it - listNPCWantBuyGoods.begin());
    }
    if (wish >= 0) {
        auto& w = listNPCWantBuyGoods[std::size_t(wish)];
        // A wish for 2 drops to 1 and the cursor stays for another unit. At 0 the entry is erased,
        // and the same index then names the next wish.
        w.quantity -= 1;
        if (w.quantity <= 0) listNPCWantBuyGoods.erase(listNPCWantBuyGoods.begin() + wish);
    }
}

// Keeps one entry per kind: two units of a kind make one entry with quantity 2.
void NPC::AddItem(GoodsType type) {
    auto it = std::find_if(inventory.begin(), inventory.end(), [type](const auto& e) { return e.goodsType == type; });
    if (it != inventory.end()) it->quantity += 1;
    else inventory.push_back({1, type});
}

void NPC::LookAgainAfterPickUp() {
    if (!IsShopping()) return;
    StartContinuation(DelayFindTheGoods(token_));
}

engine::Routine NPC::DelayFindTheGoods(std::uint64_t token) {
    co_await engine::WaitForSeconds{kLookAgainSeconds};
    // The token was taken when the wait began. If CancelContinuations has run since, the numbers
    // differ and the old plan is dropped.
    if (token != token_ || !IsShopping()) co_return;
    FindTheGoods();
}

// Leaves a finished fixture after a short pause. isMove goes off before the wait, or MoveBuyGoods
// would start this again each frame.
engine::Routine NPC::DelayChooseShelves(std::uint64_t token) {
    isMove = false;
    EnableNashmesh(false);
    Anim()->SetAnimIdle();
    idSlot = 0;
    co_await engine::WaitForSeconds{engine::Random::Range(0.0f, kPauseMaxSeconds)};
    if (token != token_ || !IsShopping()) co_return;
    // Each pass starts over at the first wish and drops the finished fixture, so the list shrinks
    // until none are left. After the last one ChooseShelves changes nothing; the customer goes
    // through its wishes once more where it is, and FindTheGoods then ends the visit.
    idWantBuyGoods = 0;
    if (Shelves* done = shelvesSlect.Get())
        std::erase_if(listShelves, [done](const engine::Ref<Shelves>& s) { return !s || s.Get() == done; });
    ChooseShelves();
    if (token != token_ || !IsShopping()) co_return; // it gave up there
    EnableNashmesh(true);
    isMove = true;
}

// ---------------------------------------------------------------------------------------------
// Leaving the racks

void NPC::StartContinuation(engine::Routine routine) {
    // One pause at a time: a new one replaces the old, so two can't both steer the customer.
    StopCoroutine(continuation_);
    continuation_ = StartCoroutine(std::move(routine));
}

// Stopping the coroutine is not enough, since the caller may be that very coroutine, as when
// DelayChooseShelves gives up inside ChooseShelves. It runs on after the call and sees from the
// raised token that it has to end.
void NPC::CancelContinuations() {
    ++token_;
    StopCoroutine(continuation_);
    continuation_ = {};
    refusing_ = false;
    if (!taking_.pending()) return;
    // The unit it was reaching for goes back to the rack as it was.
    Rack* rack = taking_.rack.Get();
    const std::size_t slot = std::size_t(taking_.slot);
    // The kind is put back only if the slot still holds the same object, is still reserved and the
    // rack is still meant for that kind. Otherwise the slot has changed since, and writing to it
    // would corrupt its new state.
    if (rack && slot < rack->listSlotGoods.size() && slot < rack->listGoodsObj.size() &&
        rack->listGoodsObj[slot].Get() == taking_.obj.Get() && rack->listSlotGoods[slot] == GoodsType::Null &&
        rack->dataRack && rack->dataRack->goodsType == taking_.type)
        rack->listSlotGoods[slot] = taking_.type;
    sumGoodsType = std::max(0, sumGoodsType - 1);
    taking_ = {};
}

// gaveUp_ lasts until the reset, so a customer who has to wander because the queue is full asks to
// pay at the next fixture instead of shopping again.
void NPC::GiveUp() {
    gaveUp_ = true;
    GoPayOrGoHome();
}

void NPC::GoPayOrGoHome() {
    // Goes first, because it may have to return a reserved unit to its rack. Such a unit is not in
    // the inventory yet, so a customer with nothing else goes home.
    CancelContinuations();
    Shelves* shelves = shelvesSlect.Get();
    shelvesSlect = nullptr;
    rackSelect = nullptr;
    listIdGoods.clear();
    if (shelves) shelves->RemoveNPC();
    if (IsCheckInventory()) {
        GoPay();
        return;
    }
    isMove = false;
    isGoHome = true;
    EnableNashmesh(true);
}

void NPC::GoPay() {
    if (idQueuing >= 0) {
        // It holds a slot already: a second would make it queue twice.
        engine::Log::Debug(engine::Str("NPC '", name(), "': already queued in slot ", idQueuing));
        return;
    }
    CheckOut* counter = CheckOut::ins;
    // Target must be asked only after a slot is known to be free, since it returns a point even
    // when it claims nothing. With no counter or a full queue the customer wanders and tries again
    // later.
    if (counter && counter->IsCheckMaxSlotPay()) {
        CancelContinuations();
        pointGoPay = counter->Target(this);
        isGoPay = true;
        Anim()->SetAnimWalk();
        if (Shelves* s = shelvesSlect.Get()) ReleaseClaim(s);
        shelvesSlect = nullptr;
        EnableNashmesh(true);
        isMove = false;
        return;
    }
    StartContinuation(DelayMoveRandom(token_));
}

engine::Routine NPC::DelayMoveRandom(std::uint64_t token) {
    isMove = false;
    Anim()->SetAnimIdle();
    EnableNashmesh(false);
    co_await engine::WaitForSeconds{engine::Random::Range(kWanderMinSeconds, kWanderMaxSeconds)};
    if (token != token_ || !IsShopping()) co_return;
    GameController* gc = GameController::ins;
    std::vector<Shelves*> standing;
    if (gc)
        for (const auto& ref : gc->listShelves)
            if (Shelves* s = ref.Get()) standing.push_back(s);
    if (standing.empty()) {
        isGoHome = true;
    } else {
        // Any standing fixture will do, stocked or not, and no point is claimed there. On arrival
        // FindTheGoods decides anew, which brings a customer who is done back to GoPay.
        shelvesSlect = standing[std::size_t(engine::Random::Range(0, int(standing.size())))];
        isMove = true;
    }
    EnableNashmesh(true);
}

// Ends the visit and returns the body to the pool. The reservation and the claim need the rack and
// fixture, so they are released before those references are cleared, and the object is switched
// off last.
void NPC::ResetDataNPC() {
    CancelContinuations();
    GameController* gc = GameController::ins;
    // Only a customer counted at Init was in the store; pedestrians and customers sent home
    // at a closed door never were.
    if (counted_ && gc) {
        gc->RemoveNpcInStore(this);
        gc->numberNPC = std::max(0, gc->numberNPC - 1);
    }
    counted_ = false;
    isPedestrian = false;
    if (engine::NavMeshAgent* agent = navMesh.Get(); agent && gc) agent->SetSpeed(gc->speedNpc);
    idWantBuyGoods = 0;
    sumGoodsType = 0;
    idNpcVip = 0;
    // Has to be -1 again: a slot number left over would make IsShopping false and GoPay refuse to
    // queue on the next visit.
    idQueuing = -1;
    EnableNashmesh(true);
    isEndDay = false;
    isMove = false;
    isGoHome = false;
    isGoPay = false;
    isPath = false;
    isTestGoPay = false;
    gaveUp_ = false;
    rackSelect = nullptr;
    ReleaseClaim(shelvesSlect.Get());
    shelvesSlect = nullptr;
    listShelves.clear();
    listIdGoods.clear();
    // Goods still in the hand (carried out unpaid) go back to the pool, not with the body.
    for (auto& ref : listGoodsObj)
        if (engine::GameObject* go = ref.Get(); go && go->transform()->IsChildOf(transform())) {
            // Detached before it is switched off, as a child would stay attached to this body and
            // come along on its next visit.
            go->transform()->SetParent(nullptr, true);
            go->SetActive(false);
        }
    listGoodsObj.clear();
    listNPCWantBuyGoods.clear();
    inventory.clear();
    AnimNPC::ActiveMoney(money.Get(), false);
    AnimNPC::ActiveMoney(bankCard.Get(), false);
    gameObject()->SetActive(false);
}

} // namespace Tovanix
