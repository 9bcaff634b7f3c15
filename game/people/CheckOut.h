#pragma once
// The store's one checkout counter: the queue of customers, the goods the customer at the head
// lays on the counter, the running bill, the amounts of a cash payment and the flags of the
// payment in progress. The player serves from the checkout view; the two payment panels take
// the money.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/Routine.h"
#include "engine/ui/Text.h"
#include "game/world/GoodsType.h"

#include <functional>
#include <string>
#include <vector>

namespace Tovanix {

class NPC;
class Goods;
class CharacterControl;

class CheckOut : public engine::Component {
    ENGINE_COMPONENT(CheckOut)

    // Set at creation, cleared when this counter is destroyed.
    static inline CheckOut* ins = nullptr;

    float salesRevenue = 0.0f; // the bill of the items scanned so far, in dollars, to cents
    std::vector<engine::Ref<engine::GameObject>> queuingPoint;   // index = slot
    std::vector<engine::Ref<engine::GameObject>> listPointGoods; // places on the counter, one per item
    std::vector<engine::Ref<NPC>> listSlotsNPC; // the queue slots; an empty entry is a free slot
    std::vector<GoodsType> productPurchased;    // every item scanned for the current customer
    std::vector<engine::Ref<engine::GameObject>> listProduct; // the goods laid on the counter
    std::vector<engine::Ref<engine::Renderer>> outlinableTable; // the desk's highlight
    engine::Ref<engine::GameObject> pointStartMoney; // where handed-over cash appears
    engine::Ref<engine::GameObject> pointEndMoney;   // where it comes to rest
    engine::Ref<engine::GameObject> camCheckOut;     // the checkout view's virtual camera
    engine::Ref<engine::GameObject> pointMoveGoods;  // the bag scanned goods jump into
    engine::Ref<engine::GameObject> pointNpcSalesperson; // where a hired cashier stands
    engine::Ref<engine::GameObject> InforCashPayment;    // the cash board
    engine::Ref<engine::Text> txtSalesRevenue;
    engine::Ref<engine::Text> txtReceived;
    engine::Ref<engine::Text> txtTotal;
    engine::Ref<engine::Text> txtChange;
    engine::Ref<engine::Text> txtGiving;
    engine::Ref<engine::Text> txtPaymentConnect; // the payment-confirmed label
    engine::Ref<engine::Text> txtCardPayment;    // the card terminal's display
    engine::Ref<engine::Text> txtNameGoods;
    engine::Ref<engine::Text> txtPriceGoods;
    float moneyReceived = 0.0f; // cash the customer hands over
    float moneyTotal = 0.0f;    // the bill being paid
    float moneyChange = 0.0f;   // change due
    float moneyGiving = 0.0f;   // change counted out so far
    bool isCheckOut = false;    // the player is in the checkout view
    bool isEndProduct = false;  // every laid-out item is scanned
    bool isSalePersonCheckOut = false; // the hired cashier's checkout is running
    bool isSalePerson = false;
    engine::Ref<CharacterControl> characterControl;
    engine::Vector4 colorRed{0.95f, 0.25f, 0.2f, 1.0f};
    engine::Vector4 colorGreen{0.2f, 0.85f, 0.35f, 1.0f};
    int idHitGoods = 0;        // items scanned for the current customer
    bool isNpcVipTip = false;  // the VIP guest's tip offer is pending
    float timeCoolDown = 0.0f; // since the last duplicate check
    bool isWait = false;       // a customer waits at its queue point

    // Runs after each change a payment makes to the store (day record, wallet, unpaid list,
    // experience), before the payment's one flush. Tests end the game there.
    std::function<void()> onUnflushedWrite;

    // Queue slots.
    bool IsCheckMaxSlotPay() const; // a slot is free
    int IdSlots() const;            // the first free slot, -1 when none
    // Claims the first free slot for the customer and returns its queue point. With none free
    // (callers ask IsCheckMaxSlotPay first) nothing is claimed and the last point is returned.
    engine::Vector3 Target(NPC* npc);
    // The customer in `slot` lays its goods on the counter; a customer already laid out is not
    // laid out again.
    void ShowGoods(int slot);

    // The checkout view.
    void HitCheckOut();
    // Also for the arriving cashier: an open payment panel closes unpaid.
    void LeaveCheckOut();
    // A tap in the checkout view that hit `hit` (a goods item, the customer's cash or card).
    void ClickObject(engine::GameObject* hit);

    void MoveGoods(Goods* goods);
    void UpdateInforMoney();
    void UpdateMoneyGiving(float money);
    // The slot-0 customer has scanned everything and is still unpaid: a payment may book.
    bool CanTakePayment() const;
    // Books the bill (day income, wallet, the customer served, the paid goods off the unpaid
    // list) in one flush and shows `totalText` as the running total. False, with nothing
    // changed, when CanTakePayment() is not true.
    bool CompletePayment(const std::string& totalText);
    // A wrong amount: toast 0 and the head customer's failed-payment clip; nothing else changes.
    void RefusePayment();
    void MoveGoHome();
    // The VIP guest's tip offer is answered: the guest leaves slot 0 and the queue moves up.
    void ReleaseVipGuest(NPC* guest);
    void NPCCompletedPayment(int slot);
    void InforPaymentConnect();
    void RemoveProductPurchased();
    void NpcMoveToQueuingPoint();
    // The hired cashier's checkout, asked every frame while it works: goods on the counter and
    // no run under way start one (scan each item, then take the bill by card).
    void SalesPerson();
    static bool IsRemoveDuplicates(const std::vector<engine::Ref<NPC>>& list);
    void RemoveDuplicates(std::vector<engine::Ref<NPC>>& list);

    // The money texts of the counter: "Total: 12.5$" and "$ 2.49".
    static std::string TotalText(float bill);
    static std::string PriceText(float price);
    // What the customer hands over for `total`: r < 30 exactly the bill, else 50 below a bill of
    // 50, else trunc(u) with u in [total + 1, total + 50]. `r` and `u` are the draws.
    static float CashHanded(float total, int r, float u);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    NPC* Head() const;
    void CloseOpenPayment();
    void PopPaymentConnect();
    engine::Routine DelayMoveGoHome();
    engine::Routine DelayGetGoods();
    engine::Routine DelayActionGetGoods();
    void Written() const;

    engine::Ref<NPC> laidOut_; // whose goods lie on the counter
    std::vector<engine::Ref<engine::GameObject>> scanned_; // laid-out units already scanned
    engine::Ref<engine::GameObject> tappedProp_; // the cash or card that opened the open panel
    engine::Vector3 restScaleConnect_{1.0f};
};

} // namespace Tovanix
