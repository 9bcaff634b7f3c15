#pragma once
// A customer: a pooled character that comes into the open store, wishes for some of the kinds
// on the racks, walks from fixture to fixture taking them one by one into its hand, queues at
// the counter with a full bag, pays and walks back out to the pool. The same body serves for
// pedestrians (who only cross the street) and for the VIP guest.
//
// A visit runs on the frame update, the clips' events, timed routines and tweens. Every step
// that waits for one of those (a look after a pick-up, a refusal's end, a pause between
// fixtures, a wander while the queue is full) is a continuation of the shopping: once the
// customer queues or leaves they are dropped, so it never takes goods or claims a slot again.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/nav/NavMesh.h"
#include "game/people/DataNPCWantBuyGoods.h"
#include "game/people/TypeGender.h"
#include "game/world/GoodsType.h"

#include <cstdint>
#include <vector>

namespace engine {
class AudioSource;
class NavMeshAgent;
} // namespace engine

namespace Tovanix {

class Shelves;
class Rack;
class AnimNPC;
class NpcChatBox;

class NPC : public engine::Component {
    ENGINE_COMPONENT(NPC)

    static constexpr int kMaxItems = 9;        // items one visit takes at most
    static constexpr int kMaxWishKinds = 9;
    static constexpr int kVipQuantity = 10;
    static constexpr float kBuyReach = 0.4f;   // at a buying point
    static constexpr float kQueueReach = 0.3f; // at a queue point
    static constexpr float kHomeReach = 0.1f;  // at the way-home point, on the ground plane
    static constexpr float kRefusalMarkup = 0.1f; // refused from market price + 10 %
    static constexpr int kBuyAnywayMax = 10;      // a refusal draw in [0, 100) up to this buys anyway
    static constexpr int kPetHappinessMin = 70;
    static constexpr float kLookAgainSeconds = 0.5f;
    static constexpr float kToHandSeconds = 0.15f;
    static constexpr float kPopInSeconds = 0.05f;
    static constexpr float kPauseMaxSeconds = 3.0f;
    static constexpr float kWanderMinSeconds = 1.0f;
    static constexpr float kWanderMaxSeconds = 5.0f;
    static constexpr float kWaitingYaw = -120.0f; // queued behind the head
    static constexpr float kEmojiHeight = 2.0f;
    static constexpr int kMaxPriority = 99;
    // Bubble lines.
    static constexpr int kLinePetFirst = 0; // 0 or 1 for a pet
    static constexpr int kLineTooExpensive = 5;
    static constexpr int kLineBargain = 6;

    TypeGender typeGender = TypeGender::Famale;
    engine::Ref<AnimNPC> animNPC;
    engine::Ref<NpcChatBox> npcChatBox;
    std::vector<Data_NPC::DataNPCWantBuyGoods> listNPCWantBuyGoods; // the wish list, quantities still wanted
    std::vector<engine::Ref<engine::GameObject>> listGoodsObj; // carried in the hand, in the order taken
    std::vector<Data_NPC::DataNPCWantBuyGoods> inventory; // the bag: one entry per goods kind taken
    std::vector<engine::Ref<engine::GameObject>> listMeshNPC; // alternative bodies; the last is the VIP's
    engine::Ref<engine::GameObject> handPickUp;
    engine::Ref<engine::GameObject> money;    // the cash prop held out at payment
    engine::Ref<engine::GameObject> bankCard; // the card prop
    engine::Ref<engine::GameObject> crown;
    engine::Ref<engine::AudioSource> ausNPC; // its own voice
    int idNpcVip = 0;   // 1 for the VIP guest
    int idQueuing = -1; // the checkout slot held, -1 when none
    engine::Ref<engine::NavMeshAgent> navMesh;
    engine::NavMeshPath path; // reused by the path check
    int idWantBuyGoods = 0; // the wish cursor
    int sumGoodsType = 0;   // items taken this visit
    bool isMove = false;    // walking to the selected fixture
    bool isGoHome = false;
    bool isGoPay = false;   // walking to its queue point
    bool isTestGoPay = false;
    bool isPedestrian = false;
    int avoidancePriority = 0;
    // The fixture being visited; none when not shopping. A fixture frees a customer's stand
    // point once this no longer names it.
    engine::Ref<Shelves> shelvesSlect;
    engine::Ref<Rack> rackSelect;
    std::vector<int> listIdGoods; // slots of rackSelect holding goods, as of the last look
    std::vector<engine::Ref<Shelves>> listShelves; // the candidate fixtures of this visit
    engine::Vector3 pointGoPay{0.0f};
    engine::Vector3 posGoHome{0.0f};
    int idSlot = 0;       // the claimed stand point of shelvesSlect
    bool isEndDay = false; // the 21:00 check has run this visit
    float scaleX = 1.0f;  // the body's scale
    bool isPath = false;  // the path check has failed once this visit

    // Spawn set-up, after the spawner has set idNpcVip.
    void NPCGetComponent();
    // Starts the shopping (the store is open); a shopper counts itself in GameController::numberNPC.
    void Init();
    // The spawner's running count; the agent takes it within 0..99.
    void UpgradePriority(int priority);
    void EnableNashmesh(bool isCheck);

    // Steps the clips' events drive.
    void PickUpGoods();
    void FindTheGoods();
    void BuyGoods();
    // The refused wish is dropped: on to the next one, looking at once.
    void RemoveGoods();
    void BuyOtherThings();
    void ChooseShelves();
    // End of the pick-up clip: a look again a moment later.
    void LookAgainAfterPickUp();
    // End of the refusal clip: buys anyway or drops the wish.
    void EndDisappointed();

    void SeVolumeNPC();
    void RotateNPC(const engine::Vector3& target);

    // Still shopping: neither queued, walking to the queue nor leaving.
    bool IsShopping() const;
    // The bag holds something.
    bool IsCheckInventory() const;
    // Some wish is still open.
    bool IsCheckBuyEnoughGoods() const;
    // Whether the unit in slot `slot` of `rack` may be taken: it is there, landed on its slot
    // point (not still flying in from a box) and not reserved by another customer.
    static bool IsTakeable(const Rack& rack, int slot);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    struct Taking {
        engine::Ref<Rack> rack;
        int slot = -1;
        engine::Ref<engine::GameObject> obj;
        GoodsType type = GoodsType::Null;
        bool pending() const { return slot >= 0; }
    };

    void ScaleNPC();
    void RefreshMeshNPC();
    void MoveToCheckOut();
    void MoveBuyGoods();
    void GoHome();
    void CheckPath();
    int MaxGoodsCanBuy(int kinds) const;
    Shelves* SetShelves() const;
    void GoPayOrGoHome();
    // Give-ups of the visit: the store closed, the path broke, 21:00.
    void GiveUp();
    void GoPay();
    void Refuse();
    void MoveObjToHand();
    void AddItem(GoodsType type);
    void ResetDataNPC();
    void SetYaw(float yaw);
    engine::Vector3 BuyPoint() const;
    // Walks there while the agent is on; without a navigation mesh, in a straight line.
    void WalkTo(const engine::Vector3& target);
    bool AgentOnMesh() const;
    AnimNPC* Anim();
    void Talk(int line);
    // Drops every continuation of the shopping and gives back a unit reserved but not yet in hand.
    void CancelContinuations();
    void StartContinuation(engine::Routine routine);
    // Gives back its stand point at `shelves`, if it holds one.
    void ReleaseClaim(Shelves* shelves);

    engine::Routine DelayChooseShelves(std::uint64_t token);
    engine::Routine DelayMoveRandom(std::uint64_t token);
    engine::Routine DelayFindTheGoods(std::uint64_t token);

    bool counted_ = false; // counted in GameController::numberNPC at Init
    bool agentOn_ = true;  // EnableNashmesh's last word
    bool gaveUp_ = false;  // a give-up sent it to pay: it takes nothing more
    bool refusing_ = false; // the refusal clip is playing
    Taking taking_;        // a unit reserved, waiting for the pick-up moment
    std::uint64_t token_ = 1; // bumped whenever the shopping's continuations are dropped
    engine::RoutineHandle continuation_;
};

} // namespace Tovanix
