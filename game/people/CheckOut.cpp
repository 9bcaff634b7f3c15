/*
 * Runs the counter: the queue, the scanning of goods, the bill and the booking of the payment.
 * Target hands out queue slots, ShowGoods lays a customer's goods out, and MoveGoods scans them
 * one at a time, for the player's taps or the cashier's coroutine. Once the last item is scanned,
 * UpdateInforMoney fixes the bill and CompletePayment books it, clears the counter and sends the
 * customer off, after which the queue moves up. listProduct, scanned_, laidOut_ and isEndProduct
 * describe one customer's goods and have to be cleared together, as CanTakePayment and the scan
 * guards depend on them.
 */
#include "game/people/CheckOut.h"

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "game/people/AnimNPC.h"
#include "game/people/NPC.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/NPC_Pet.h"
#include "game/people/PanelBankCard.h"
#include "game/people/PanelCastPayment.h"
#include "game/ui/PanelNpcVipTip.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/Goods.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MobileInput/FixedTouchField.h"
#include "game/world/MusicController.h"

#include <algorithm>
#include <cmath>

namespace Tovanix {

namespace {

constexpr float kLayOutSeconds = 0.3f;
constexpr float kJumpPower = 0.2f;
constexpr float kJumpSeconds = 0.6f;
constexpr float kDuplicateCheckSeconds = 2.0f;
constexpr float kLeaveSeconds = 1.5f;
constexpr float kVipTipSeconds = 1.0f;
constexpr int kExpPerCustomer = 4;
constexpr float kHeadYaw = 200.0f;
constexpr float kCashierFirstScan = 0.4f;
constexpr float kCashierScanGap = 0.25f;
constexpr float kCashierStep = 0.5f; // to the terminal, and from it to the booked bill
constexpr float kCashierFade = 0.25f;

void Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
void Show(const engine::Ref<engine::GameObject>& go, bool on) { Show(go.Get(), on); }
void Show(const engine::Ref<engine::Button>& b, bool on) {
    if (auto* button = b.Get()) button->gameObject()->SetActive(on);
}
void Show(const engine::Ref<engine::Text>& t, bool on) {
    if (auto* text = t.Get()) text->gameObject()->SetActive(on);
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (auto* text = t.Get()) text->SetText(s);
}

// Takes a pointer to member, so a caller can name the clip without first checking that the music
// controller exists.
void GameSound(engine::AudioClipPtr MusicController::*clip) {
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->*clip);
}

void EnableColliders(engine::GameObject* go, bool on) {
    if (!go) return;
    for (auto* c : go->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(on);
}

engine::Vector3 PointOf(const engine::Ref<engine::GameObject>& point, engine::Vector3 fallback) {
    if (engine::GameObject* p = point.Get()) return p->transform()->position();
    return fallback;
}

// --- the customer's side --------------------------------------------------------------------

void PlayPay(NPC* n) {
    if (AnimNPC* a = n->animNPC.Get()) a->SetAnimPay();
}

// A customer without an AnimNPC skips the animation and the sound but still gets an emoji, 2 units
// above its origin.
void PlaySuccess(NPC* n) {
    if (AnimNPC* a = n->animNPC.Get()) {
        a->SetAnimSuccessfulPayment();
        a->SetSoundPaymentSuccess();
    } else if (GameController* gc = GameController::ins) {
        engine::Vector3 p = n->transform()->position();
        gc->SpawnEmojiNpc(2, p.x, p.y + 2.0f, p.z);
    }
}

void HideProps(NPC* n) {
    AnimNPC::ActiveMoney(n->money.Get(), false);
    AnimNPC::ActiveMoney(n->bankCard.Get(), false);
}

// Without a hand object the point is 1 unit above the customer's origin, so the goods do not start
// from the floor.
engine::Vector3 HandPoint(NPC* n) {
    if (engine::GameObject* hand = n->handPickUp.Get()) return hand->transform()->position();
    return n->transform()->position() + engine::Vector3(0.0f, 1.0f, 0.0f);
}

std::string NameOf(const engine::Component* c) { return c ? c->gameObject()->name() : std::string("none"); }

} // namespace

// ---------------------------------------------------------------------------------------------

void CheckOut::Awake() { ins = this; }

void CheckOut::OnDestroy() {
    // Only the registered counter clears the pointer: one destroyed after another has awoken must
    // not unregister its successor.
    if (ins == this) ins = nullptr;
}

void CheckOut::Start() {
    if (!characterControl) characterControl = CharacterControl::ins;
    // Gives each queue point a slot and never shrinks the list: 3 slots and 5 points become 5
    // slots, while 5 slots and 3 points stay 5.
    if (listSlotsNPC.size() < queuingPoint.size()) listSlotsNPC.resize(queuingPoint.size());
    // Taken before the first pop, because each pop ends with the label's scale at 0 and the
    // resting size could not be read back later.
    if (auto* label = txtPaymentConnect.Get()) restScaleConnect_ = label->transform()->localScale();
    if (!listSlotsNPC.empty() && queuingPoint.size() < listSlotsNPC.size())
        engine::Log::Warning(engine::Str("CheckOut: ", listSlotsNPC.size(), " queue slots but ", queuingPoint.size(),
                                         " queue points; the others queue at the counter"));
}

void CheckOut::Update() {
    timeCoolDown += engine::Time::deltaTime();
    // Runs whether or not the player stands at the counter. RemoveDuplicates sends the whole queue
    // walking again, so it is called only once a duplicate is found.
    if (timeCoolDown >= kDuplicateCheckSeconds) {
        if (IsRemoveDuplicates(listSlotsNPC)) RemoveDuplicates(listSlotsNPC);
        timeCoolDown = 0.0f;
    }
#ifdef PETSHOP_DEV_TOOLS
    if (engine::Input::GetKeyDown(engine::KeyCode::M)) RemoveDuplicates(listSlotsNPC);
#endif
    // From here on taps are handled, and these count only in the checkout view.
    if (!isCheckOut) return;

    // The primary pointer: the left button, or a finger going down.
    bool pressed = engine::Input::GetMouseButtonDown(0);
    engine::Vector3 screen = engine::Input::mousePosition();
    if (!pressed)
        for (const engine::Touch& t : engine::Input::touches())
            if (t.phase == engine::TouchPhase::Began) {
                pressed = true;
                screen = engine::Vector3(t.position, 0.0f);
                break;
            }
    if (!pressed) return;
    // A press on the HUD (a panel's button) is the HUD's, not the counter's; the world's own
    // canvases (the price tags, the cash board) let it through.
    engine::RaycastResult ui = engine::EventSystem::current().Raycast(engine::Vector2(screen));
    if (engine::Canvas* canvas = ui.canvas.Get())
        if (engine::Canvas* root = canvas->rootCanvas(); root && root->renderMode() == engine::RenderMode::ScreenSpaceOverlay)
            return;
    GameController* gc = GameController::ins;
    engine::Camera* cam = gc && gc->camMain ? gc->camMain.Get() : engine::Camera::main();
    if (!cam) return;
    // The ray ignores triggers, so a trigger volume in front of the counter cannot swallow a tap
    // meant for the goods behind it.
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(cam->ScreenPointToRay(screen), hit, engine::Physics::kInfinity,
                                  engine::kDefaultRaycastLayers, engine::QueryTriggerInteraction::Ignore))
        return;
    if (hit.collider) ClickObject(hit.collider->gameObject());
}

// --- queue ------------------------------------------------------------------------------------

bool CheckOut::IsCheckMaxSlotPay() const { return IdSlots() >= 0; }

// Gives the lowest free slot, or -1 when the queue is full; IsCheckMaxSlotPay is therefore true
// while there is still room. With slots 0 and 2 taken the answer is 1, so a newcomer can fill a
// gap ahead of someone already queuing.
int CheckOut::IdSlots() const {
    for (int i = 0; i < int(listSlotsNPC.size()); ++i)
        if (!listSlotsNPC[std::size_t(i)]) return i;
    return -1;
}

// Null while slot 0 is empty, even if later slots are taken, so nobody further back can be
// charged.
NPC* CheckOut::Head() const { return listSlotsNPC.empty() ? nullptr : listSlotsNPC.front().Get(); }

// Claims a slot for the customer and returns the place to stand. When the queue is full it returns
// the last queue point, but claims nothing and leaves idQueuing as it was, so a later re-pack does
// not move that customer up.
engine::Vector3 CheckOut::Target(NPC* npc) {
    auto pointOfSlot = [this](int slot) {
        if (slot >= 0 && slot < int(queuingPoint.size())) return PointOf(queuingPoint[std::size_t(slot)], transform()->position());
        return transform()->position();
    };
    if (!npc) {
        engine::Log::Warning("CheckOut: Target without a customer");
        return pointOfSlot(0);
    }
    // A customer already in the queue keeps its place; a second slot would be a duplicate.
    for (int i = 0; i < int(listSlotsNPC.size()); ++i)
        if (listSlotsNPC[std::size_t(i)].Get() == npc) {
            engine::Log::Debug(engine::Str("CheckOut: ", npc->gameObject()->name(), " already holds slot ", i));
            npc->idQueuing = i;
            return pointOfSlot(i);
        }
    int slot = IdSlots();
    if (slot < 0) {
        engine::Log::Warning(engine::Str("CheckOut: no free queue slot for ", npc->gameObject()->name(),
                                         "; it waits at the back of the queue unclaimed"));
        return pointOfSlot(int(queuingPoint.size()) - 1);
    }
    listSlotsNPC[std::size_t(slot)] = npc;
    npc->idQueuing = slot;
    return pointOfSlot(slot);
}

// Moves the carried items from the customer's hand to the counter and enters them in listProduct,
// the list that both the taps and the cashier scan from. laidOut_ remembers whose goods these are,
// which makes a second call for the same customer harmless.
void CheckOut::ShowGoods(int slot) {
    if (slot < 0 || slot >= int(listSlotsNPC.size()) || !listSlotsNPC[std::size_t(slot)]) {
        engine::Log::Warning(engine::Str("CheckOut: no customer in slot ", slot, " to lay goods out"));
        return;
    }
    NPC* npc = listSlotsNPC[std::size_t(slot)].Get();
    npc->transform()->SetEulerAngles({0.0f, kHeadYaw, 0.0f});
    // Back at the head after the queue was re-packed: its goods already lie here, some of them
    // maybe scanned and gone back to the pool.
    if (laidOut_.Get() == npc) return;
    laidOut_ = npc;

    std::vector<engine::GameObject*> carried;
    for (const auto& g : npc->listGoodsObj)
        if (engine::GameObject* obj = g.Get()) carried.push_back(obj);
    if (carried.size() > listPointGoods.size())
        engine::Log::Warning(engine::Str("CheckOut: ", npc->gameObject()->name(), " carries ", carried.size(),
                                         " items for ", listPointGoods.size(), " counter places; the rest share the last"));
    const engine::Vector3 hand = HandPoint(npc);
    for (std::size_t i = 0; i < carried.size(); ++i) {
        engine::GameObject* obj = carried[i];
        if (NPC_Pet* pet = obj->GetComponent<NPC_Pet>()) pet->isStart = false;
        if (obj->transform()->childCount() > 0) obj->transform()->GetChild(0)->gameObject()->SetActive(true);
        obj->transform()->SetParent(transform());
        obj->transform()->SetPosition(hand);
        obj->transform()->SetEulerAngles(engine::Vector3(0.0f));
        engine::Vector3 place = transform()->position();
        if (!listPointGoods.empty()) {
            std::size_t at = std::min(i, listPointGoods.size() - 1);
            place = PointOf(listPointGoods[at], place);
            // Items beyond the last place are stacked on it in steps of 0.12: with 4 places, the
            // fifth item lies 0.12 and the sixth 0.24 above the last one.
            if (i >= listPointGoods.size()) place.y += 0.12f * float(i - listPointGoods.size() + 1);
        }
        // A tween still running on the item would pull against the slide to the counter.
        engine::Tweens::KillTweensOf(obj->transform());
        engine::Tweens::Move(obj->transform(), place, kLayOutSeconds).SetEase(engine::Ease::Linear);
        if (Goods* g = obj->GetComponent<Goods>()) g->SetOutline(true);
        // Update finds goods by raycast, so an item whose colliders stayed off could not be
        // tapped.
        EnableColliders(obj, true);
        obj->SetActive(true);
        listProduct.emplace_back(obj);
    }
    if (Tutorial* tut = Tutorial::Current()) tut->ShowTutHandPet();
    if (UIInGame* hud = UIInGame::ins)
        if (engine::GameObject* prompt = hud->salePerson.Get(); prompt && prompt->transform()->childCount() > 0)
            prompt->transform()->GetChild(0)->gameObject()->SetActive(true);
}

// Closes the gaps in the queue: it collects each customer once in slot order, empties the slots
// and refills them from 0. Slots A, empty, B, A become A, B, empty, empty. Everyone is sent
// walking again, even a customer whose place has not changed, which is why ShowGoods has to bear a
// repeated call for the head.
void CheckOut::NpcMoveToQueuingPoint() {
    std::vector<NPC*> queued;
    for (auto& ref : listSlotsNPC)
        if (NPC* n = ref.Get(); n && std::find(queued.begin(), queued.end(), n) == queued.end()) queued.push_back(n);
    for (auto& ref : listSlotsNPC) ref = nullptr;
    for (std::size_t k = 0; k < queued.size() && k < listSlotsNPC.size(); ++k) {
        NPC* n = queued[k];
        listSlotsNPC[k] = n;
        n->EnableNashmesh(true);
        n->pointGoPay = k < queuingPoint.size() ? PointOf(queuingPoint[k], transform()->position())
                                                : transform()->position();
        n->isGoPay = true;
        if (AnimNPC* a = n->animNPC.Get()) a->SetAnimWalk();
        n->idQueuing = int(k);
    }
}

bool CheckOut::IsRemoveDuplicates(const std::vector<engine::Ref<NPC>>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Empty slots are skipped; otherwise two free slots would count as a duplicate.
        if (!list[i]) continue;
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[j].Get() == list[i].Get()) return true;
    }
    return false;
}

void CheckOut::RemoveDuplicates(std::vector<engine::Ref<NPC>>& list) {
    // The goods on the counter stay: they are the head customer's whichever slots it held,
    // and clearing them would lose the scanned ones and lay the rest out a second time.
    int removed = 0;
    // Goes from the back so that the slot nearest the head survives: A, B, A keeps slot 0 and
    // frees slot 2. Slot 0 needs no check, as nothing stands before it.
    for (int i = int(list.size()) - 1; i > 0; --i) {
        NPC* n = list[std::size_t(i)].Get();
        if (!n) continue;
        for (int j = 0; j < i; ++j)
            if (list[std::size_t(j)].Get() == n) {
                list[std::size_t(i)] = nullptr;
                ++removed;
                break;
            }
    }
    if (removed > 0) engine::Log::Warning(engine::Str("CheckOut: ", removed, " duplicate queue slot(s) freed"));
    // The re-pack works on the counter's own queue, so it runs just for that list, and it does so
    // even when no slot was freed.
    if (&list == &listSlotsNPC) NpcMoveToQueuingPoint();
}

// --- the checkout view ------------------------------------------------------------------------

void CheckOut::HitCheckOut() {
    // Opens the tap handling in Update. The rest swaps the player's object and controls for the
    // counter camera, and LeaveCheckOut swaps them back.
    isCheckOut = true;
    if (!characterControl) characterControl = CharacterControl::ins;
    if (CharacterControl* player = characterControl.Get()) player->gameObject()->SetActive(false);
    Show(camCheckOut, true);
    if (UIInGame* hud = UIInGame::ins) {
        Show(hud->btnPickUp, false);
        hud->ActiveUIControll(false);
        Show(hud->interactBtnADS, false);
        Show(hud->btnShop, false);
        Show(hud->btnLeaveCheckOut, true);
        hud->ActiveObjHireCashier();
    }
    for (auto& r : outlinableTable)
        if (auto* renderer = r.Get()) renderer->outline = false;
    // Drops a press that was under way when the controls were hidden, so the field does not go on
    // reporting it as held.
    if (FixedTouchField* field = FixedTouchField::ins) field->Pressed = false;
    if (InforNewDay* day = InforNewDay::ins) Show(day->panelInforEndDay, false);
}

void CheckOut::LeaveCheckOut() {
    // Comes first, so that a payment panel does not stay open once the player is walking again.
    CloseOpenPayment();
    UIInGame* hud = UIInGame::ins;
    if (hud) {
        Show(hud->interactBtnADS, true);
        Show(hud->btnSetting, true);
        int step = Tutorial::CurrentStep();
        // Tutorial steps 1 to 9 leave the shop button hidden; step 0 and steps from 10 up bring it
        // back.
        if (step == 0 || step > 9) Show(hud->btnShop, true);
    }
    isCheckOut = false;
    if (!characterControl) characterControl = CharacterControl::ins;
    if (CharacterControl* player = characterControl.Get()) player->gameObject()->SetActive(true);
    Show(camCheckOut, false);
    if (hud) {
        Show(hud->salePerson, false);
        hud->ActiveUIControll(true);
        Show(hud->btnLeaveCheckOut, false);
    }
    if (Tutorial* tut = Tutorial::Current(); tut && tut->numberTut == 14) tut->SetTutorial();
}

// Gives up an open payment without losing the scan: the goods, salesRevenue and isEndProduct stay,
// so tapping the prop opens the same bill again. The cash handed over is then drawn anew by
// UpdateInforMoney.
void CheckOut::CloseOpenPayment() {
    UIInGame* hud = UIInGame::ins;
    PanelCastPayment* cash = hud && hud->panelCastPayment ? hud->panelCastPayment.Get() : PanelCastPayment::ins;
    PanelBankCard* card = hud && hud->panelBankCard ? hud->panelBankCard.Get() : PanelBankCard::ins;
    bool cashOpen = cash && cash->gameObject()->activeSelf();
    bool cardOpen = card && card->gameObject()->activeSelf();
    if (!cashOpen && !cardOpen) return;
    // Nothing is booked: the counted change goes back, and the customer's cash or card can be
    // tapped again to take the payment later.
    engine::Log::Info("CheckOut: left the counter with a payment open; nothing was booked");
    if (cashOpen) {
        if (GameController* gc = GameController::ins) {
            engine::Vector3 p = PointOf(pointStartMoney, transform()->position());
            gc->ResetMoney(p.x, p.y, p.z);
        }
        // Zeroed directly, then passed through UpdateMoneyGiving with 0, which adds nothing but
        // redraws the label and its colour.
        moneyGiving = 0.0f;
        UpdateMoneyGiving(0.0f);
        cash->gameObject()->SetActive(false);
    }
    if (cardOpen) card->gameObject()->SetActive(false);
    Show(InforCashPayment, false);
    Show(txtCardPayment, false);
    // ClickObject switched these colliders off at the tap; left off, the customer could no longer
    // be charged by hand.
    if (engine::GameObject* prop = tappedProp_.Get()) EnableColliders(prop, true);
    tappedProp_ = nullptr;
}

// Sorts a tap by tag: goods on the counter go to MoveGoods, while cash or a card opens the tip
// popup or a payment panel. Anything else is ignored.
void CheckOut::ClickObject(engine::GameObject* hit) {
    if (!hit) return;
    UIInGame* hud = UIInGame::ins;
    if (hit->CompareTag("Goods")) {
        Goods* g = hit->GetComponentInParent<Goods>();
        if (!g) return;
        // Only what lies on the counter scans, once; goods on a rack in view are not for sale here.
        auto is = [&](const engine::Ref<engine::GameObject>& p) { return p.Get() == g->gameObject(); };
        if (std::none_of(listProduct.begin(), listProduct.end(), is) || std::any_of(scanned_.begin(), scanned_.end(), is))
            return;
        MoveGoods(g);
        return;
    }
    bool money = hit->CompareTag("Money"), card = hit->CompareTag("BankCard");
    if (!money && !card) return;
    // The guest has already paid here, so the prop now stands for the tip. This has to be tested
    // before CanTakePayment, which refuses as long as isNpcVipTip is set.
    if (isNpcVipTip) {
        EnableColliders(hit, false);
        PanelNpcVipTip* tip = hud ? hud->panelNpcVipTip.Get() : nullptr;
        if (tip) tip->gameObject()->SetActive(true);
        else engine::Log::Warning("CheckOut: no tip popup for the VIP guest");
        return;
    }
    if (!CanTakePayment()) {
        engine::Log::Debug("CheckOut: a payment prop was tapped with nothing to pay for");
        return;
    }
    // Off while the panel is open: another tap would draw new cash and restart the count.
    // tappedProp_ lets CloseOpenPayment switch them on again.
    EnableColliders(hit, false);
    tappedProp_ = hit;
    SetText(txtSalesRevenue, "");
    SetText(txtNameGoods, "");
    SetText(txtPriceGoods, "");
    if (money) {
        PanelCastPayment* panel = hud && hud->panelCastPayment ? hud->panelCastPayment.Get() : PanelCastPayment::ins;
        if (panel) panel->gameObject()->SetActive(true);
        else engine::Log::Warning("CheckOut: no cash panel to open");
        Show(InforCashPayment, true);
    } else {
        Show(txtCardPayment, true);
        PanelBankCard* panel = hud && hud->panelBankCard ? hud->panelBankCard.Get() : PanelBankCard::ins;
        if (panel) panel->gameObject()->SetActive(true);
        else engine::Log::Warning("CheckOut: no card panel to open");
    }
    // Sets moneyTotal, which the card text below reads; in the other order the terminal would show
    // the total from before this payment.
    UpdateInforMoney();
    // The terminal shows the bill the player is to type.
    if (card) SetText(txtCardPayment, "$" + engine::FormatFixed(moneyTotal, 2));
}

// --- scanning and the bill --------------------------------------------------------------------

std::string CheckOut::TotalText(float bill) { return "Total: " + engine::FormatGeneral(bill) + "$"; }

std::string CheckOut::PriceText(float price) { return "$ " + engine::FormatFixed(price, 2); }

// Scans one item: its price goes on the bill, its type on the purchase list, and the object jumps
// to the bag. It does not check for an earlier scan. Both callers compare with scanned_ first, as
// a second call would charge the item twice and end the scan one item early.
void CheckOut::MoveGoods(Goods* g) {
    if (!g) return;
    GameSound(&MusicController::checkProduct);
    idHitGoods += 1;

    std::shared_ptr<DataPriceMarket> entry = g->dataPriceMarket;
    if (!entry) {
        entry = GameExtension::SetDataItems(g->goodsType);
        if (entry)
            engine::Log::Warning(engine::Str("CheckOut: ", g->gameObject()->name(),
                                             " came without its catalogue entry; priced by its type"));
        else
            engine::Log::Error(engine::Str("CheckOut: ", GoodsTypeName(g->goodsType),
                                           " has no catalogue entry; scanned at 0"));
    }
    const float price = entry ? entry->priceCurrent : 0.0f;
    // Rounded after each item, so that float errors do not pile up over a long bill.
    salesRevenue = engine::RoundCents(salesRevenue + price);
    SetText(txtSalesRevenue, TotalText(salesRevenue));
    SetText(txtNameGoods, entry ? entry->nameGoods : std::string(GoodsTypeName(g->goodsType)));
    SetText(txtPriceGoods, PriceText(price));

    // idHitGoods counts scans, so with three items laid out the third one ends the run (3 >= 3).
    // The head then starts its paying animation, and isEndProduct lets CanTakePayment accept.
    if (idHitGoods >= int(listProduct.size())) {
        if (UIInGame* hud = UIInGame::ins) {
            Show(hud->btnLeaveCheckOut, false);
            Show(hud->salePerson, false);
        }
        if (NPC* head = Head()) PlayPay(head);
        isEndProduct = true;
    }

    // One entry per item, duplicates included, so that two of the same type are both struck off
    // after payment.
    productPurchased.push_back(g->goodsType);
    if (Tutorial* tut = Tutorial::Current()) tut->ItemScanned();
    engine::GameObject* obj = g->gameObject();
    // Recorded and made untappable at once, while the item is still in the air; a quick second tap
    // would otherwise scan it again.
    scanned_.emplace_back(obj);
    EnableColliders(obj, false);
    engine::Vector3 bag = PointOf(pointMoveGoods, transform()->position());
    engine::Tweens::KillTweensOf(obj->transform());
    // The item may be destroyed during the jump; the Ref lets the completion notice and stop.
    engine::Ref<engine::GameObject> ref(obj);
    engine::Tweens::Jump(obj->transform(), bag, kJumpPower, 1, kJumpSeconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([ref] {
            engine::GameObject* o = ref.Get();
            if (!o) return;
            // Turned back on as the item is hidden, so it can be tapped when it is next shown.
            EnableColliders(o, true);
            o->SetActive(false);
            if (Goods* goods = o->GetComponent<Goods>()) goods->SetOutline(false);
            if (NPC_Pet* pet = o->GetComponent<NPC_Pet>()) pet->ReseDataPet();
        });
}

// Decides the cash the customer gives from a draw r of 0 to 99. Below 30 the bill is paid exactly.
// Otherwise a bill under 50 is paid with 50, so 12.40 leaves 37.60 in change, and a larger one
// with u cut to whole dollars: a bill of 60 and u = 87.6 give 87 and a change of 27.
float CheckOut::CashHanded(float total, int r, float u) {
    if (r < 30) return total;
    if (total >= 50.0f) return std::trunc(u);
    return 50.0f;
}

void CheckOut::UpdateInforMoney() {
    moneyTotal = salesRevenue;
    SetText(txtTotal, "$" + engine::FormatFixed(moneyTotal, 2));
    int r = engine::Random::Range(0, 100);
    // Drawn at least 1 above the bill, because CashHanded cuts off less than 1: for 60.50 the
    // lowest draw, 61.50, still gives 61. In the other cases u is not used and stays 0.
    float u = (r >= 30 && moneyTotal >= 50.0f) ? engine::Random::Range(moneyTotal + 1.0f, moneyTotal + 50.0f) : 0.0f;
    moneyReceived = CashHanded(moneyTotal, r, u);
    SetText(txtReceived, engine::FormatFixed(moneyReceived, 2));
    moneyChange = engine::RoundCents(moneyReceived - moneyTotal);
    SetText(txtChange, engine::FormatFixed(moneyChange, 2));
    // The count starts over. The call with 0 has to follow the new moneyChange, since the label's
    // colour is judged against it.
    moneyGiving = 0.0f;
    UpdateMoneyGiving(0.0f);
}

// Adds to the count and does not replace it. Ten coins of 0.10 summed as floats end slightly above
// 1; rounding at each step keeps the 1.00 that is compared with the change due.
void CheckOut::UpdateMoneyGiving(float money) {
    moneyGiving = engine::RoundCents(moneyGiving + money);
    if (engine::Text* t = txtGiving.Get()) {
        t->SetColor(GameExtension::PassMoney(moneyGiving, moneyChange) ? colorGreen : colorRed);
        t->SetText(engine::FormatFixed(moneyGiving, 2));
    }
}

// --- the hired cashier ------------------------------------------------------------------------

void CheckOut::SalesPerson() {
    // Makes repeated calls harmless: one run at a time, and none while the counter is empty.
    if (isSalePersonCheckOut || listProduct.empty()) return;
    StartCoroutine(DelayGetGoods());
}

// The cashier's scan: after a first pause it takes one unscanned item per turn until none is left,
// then hands over to DelayActionGetGoods for the payment. The running mark stays set across both
// coroutines.
engine::Routine CheckOut::DelayGetGoods() {
    isSalePersonCheckOut = true;
    const std::size_t laid = listProduct.size();
    // Kept beside the item count because the count alone can mislead: if three items are replaced
    // by another customer's three during a wait, only laidOut_ shows the change.
    const engine::Ref<NPC> customer = laidOut_;
    co_await engine::WaitForSeconds{kCashierFirstScan};
    for (;;) {
        // The goods were taken off the counter (the customer gave up, the queue was repaired):
        // nothing left to scan for this customer, and the next goods start a run of their own.
        if (listProduct.size() < laid || laidOut_.Get() != customer.Get()) {
            engine::Log::Info("CheckOut: the goods left the counter during the cashier's scan; it stops");
            isSalePersonCheckOut = false;
            co_return;
        }
        // Items the player scanned before the cashier took over are not scanned again.
        Goods* next = nullptr;
        // Searched from the start on each turn, as an iterator kept across the wait could be
        // invalid once the list has changed.
        for (const auto& p : listProduct) {
            engine::GameObject* obj = p.Get();
            if (!obj || std::any_of(scanned_.begin(), scanned_.end(), [&](const auto& s) { return s.Get() == obj; }))
                continue;
            if ((next = obj->GetComponent<Goods>())) break;
        }
        // Nothing scannable is left. An entry without a Goods component is passed over and not
        // counted, so isEndProduct stays false and the next coroutine gives up.
        if (!next) break;
        MoveGoods(next);
        co_await engine::WaitForSeconds{kCashierScanGap};
    }
    StartCoroutine(DelayActionGetGoods());
}

// Takes the payment for the cashier without any panel: the working animation, the bill on the
// terminal for half a second, then the booking. The cash drawn by UpdateInforMoney plays no part,
// since CompletePayment books moneyTotal.
engine::Routine CheckOut::DelayActionGetGoods() {
    if (!isEndProduct) {
        // Without this the cashier would wait for a run that never ends and serve nobody again.
        isSalePersonCheckOut = false;
        co_return;
    }
    GameController* gc = GameController::ins;
    if (NPCSalesperson* cashier = gc ? gc->npcSalesperson.Get() : nullptr)
        if (engine::Animator* a = cashier->m_Anim.Get())
            a->CrossFadeInFixedTime(NPCSalesperson::TypeAnimName(NPCSalesperson::TypeAnim::Working), kCashierFade);
    co_await engine::WaitForSeconds{kCashierStep};
    Show(txtCardPayment, true);
    SetText(txtNameGoods, "");
    SetText(txtPriceGoods, "");
    UpdateInforMoney();
    SetText(txtCardPayment, "$" + engine::FormatFixed(moneyTotal, 2));
    co_await engine::WaitForSeconds{kCashierStep};
    Show(txtCardPayment, false);
    // Booked with the automatic checkout still marked running, so the VIP guest offers no tip;
    // the completion clears the mark.
    if (!CompletePayment("Total: $0.00")) isSalePersonCheckOut = false;
}

// --- payment ----------------------------------------------------------------------------------

bool CheckOut::CanTakePayment() const {
    // The goods on the counter must be the head customer's own.
    return Head() != nullptr && laidOut_.Get() == Head() && isEndProduct && !isNpcVipTip && !listProduct.empty() &&
           !productPurchased.empty() && idHitGoods >= int(listProduct.size());
}

// Calls the optional hook right after a step that changes saved data, which lets a listener act
// between two writes of the same payment.
void CheckOut::Written() const {
    if (onUnflushedWrite) onUnflushedWrite();
}

// Books moneyTotal, so UpdateInforMoney must have run for this customer first; the previous
// payment left the total at 0. A success clears isEndProduct and the goods lists, so a second
// confirmation is refused and returns false with nothing changed.
bool CheckOut::CompletePayment(const std::string& totalText) {
    if (!CanTakePayment()) {
        engine::Log::Warning(engine::Str("CheckOut: refused to book a payment: ",
                                         !Head()           ? "no customer at the head of the queue"
                                         : isNpcVipTip     ? "the VIP guest has already paid"
                                         : !isEndProduct   ? "not every item is scanned, or it is paid already"
                                                           : "nothing scanned to pay for"));
        return false;
    }
    // The wallet, the day's record and the unpaid list reach the disk together: a kill between
    // them would credit the goods again at the next start as carried out unpaid.
    engine::PlayerPrefs::FlushScope flush;
    const float total = moneyTotal;
    GameController* gc = GameController::ins;
    if (gc) {
        gc->dataEndDay.income += total;
        gc->SaveDataEndDay();
        Written();
        gc->UpdateMoney(total);
        Written();
    }
    engine::Log::Info(engine::Str("CheckOut: ", NameOf(Head()), " paid ", engine::FormatFixed(total, 2)));
    tappedProp_ = nullptr;
    // Has to come before InforPaymentConnect, which clears isSalePersonCheckOut: the coroutine
    // still needs that mark to decide about the tip. This counts on a started coroutine running at
    // once up to its first wait.
    MoveGoHome();
    // NPCCompletedPayment blanks this label on the way, so the closing text is set after it.
    SetText(txtSalesRevenue, totalText);
    InforPaymentConnect();
    return true;
}

// Leaves the bill, the queue and the scanned goods untouched, so the same payment can be tried
// again.
void CheckOut::RefusePayment() {
    if (UIInGame* hud = UIInGame::ins) hud->SpawnTxtInforWrong(0);
    if (NPC* head = Head())
        if (AnimNPC* a = head->animNPC.Get()) a->SetAnimPaymentFailed();
}

void CheckOut::MoveGoHome() { StartCoroutine(DelayMoveGoHome()); }

// Completes the head's payment straight away, then waits before the customer leaves its slot. A
// VIP guest served by the player gets the tip popup in place of the departure.
engine::Routine CheckOut::DelayMoveGoHome() {
    engine::Ref<NPC> head = Head();
    if (!head) co_return;
    // This mark and the sales figure are read before NPCCompletedPayment zeroes the revenue and
    // the caller clears the mark; read later, the tip would be based on 0.
    const bool tip = !isSalePersonCheckOut && head->idNpcVip == 1;
    const float tipBase = salesRevenue;
    NPCCompletedPayment(0);

    UIInGame* hud = UIInGame::ins;
    PanelNpcVipTip* panel = hud ? hud->panelNpcVipTip.Get() : nullptr;
    if (tip && panel) {
        co_await engine::WaitForSeconds{kVipTipSeconds};
        // The customer may have been destroyed during the wait.
        if (!head) co_return;
        if (UIInGame* h = UIInGame::ins) Show(h->btnLeaveCheckOut, false);
        panel->AddData(tipBase, head.Get());
        PlayPay(head.Get());
        // The guest keeps slot 0 and the queue stands still until ReleaseVipGuest runs. Meanwhile
        // this flag turns taps on the prop into tips and makes CanTakePayment refuse.
        isNpcVipTip = true;
        co_return;
    }
    if (tip) engine::Log::Warning("CheckOut: no tip popup; the VIP guest leaves like any customer");
    co_await engine::WaitForSeconds{kLeaveSeconds};
    if (!head) co_return;
    head->isGoHome = true;
    // Looked up by customer and not by index, because the queue may have been re-packed during the
    // wait; a duplicate slot is freed in the same pass.
    for (auto& slot : listSlotsNPC)
        if (slot.Get() == head.Get()) slot = nullptr;
    NpcMoveToQueuingPoint();
}

// Ends the tip: the guest can walk again and its props are hidden, then the customer in slot 0 is
// sent home and the queue moves up. A null guest skips only the first part, so the queue does not
// stay blocked.
void CheckOut::ReleaseVipGuest(NPC* guest) {
    if (guest) {
        guest->EnableNashmesh(true);
        HideProps(guest);
        guest->idQueuing = -1;
    }
    if (NPC* head = Head()) {
        head->isGoHome = true;
        listSlotsNPC.front() = nullptr;
    }
    NpcMoveToQueuingPoint();
    isNpcVipTip = false;
}

// Gives the experience, counts a satisfied customer and resets the money fields for the next bill.
// The slot is not freed here: the customer stands in it during the success animation, and
// DelayMoveGoHome or ReleaseVipGuest clears it later. The goods lists are left to
// RemoveProductPurchased.
void CheckOut::NPCCompletedPayment(int slot) {
    if (slot < 0 || slot >= int(listSlotsNPC.size())) return;
    NPC* npc = listSlotsNPC[std::size_t(slot)].Get();
    if (!npc) return;
    GameController* gc = GameController::ins;
    if (UIInGame* hud = UIInGame::ins) {
        hud->SetExp(kExpPerCustomer);
        Written();
    }
    PlaySuccess(npc);
    npc->EnableNashmesh(true);
    HideProps(npc);
    npc->idQueuing = -1;
    if (gc) {
        gc->dataEndDay.satisfiedCustomers += 1;
        gc->SaveDataEndDay();
        Written();
        gc->RemoveNpcInStore(npc);
        engine::Vector3 hand = HandPoint(npc);
        gc->ResetMoney(hand.x, hand.y, hand.z);
    }
    // Left at 3 after a customer with three items, the first scan for the next one with four would
    // reach 4 and end the run with three items unscanned.
    idHitGoods = 0;
    SetText(txtSalesRevenue, "");
    salesRevenue = 0.0f;
    moneyReceived = 0.0f;
    moneyTotal = 0.0f;
    moneyChange = 0.0f;
    moneyGiving = 0.0f;
}

void CheckOut::RemoveProductPurchased() {
    if (DataInGame* data = DataInGame::ins) {
        engine::PlayerPrefs::FlushScope flush;
        // Called once per scanned item, so the saved list loses as many entries of a type as were
        // paid for.
        for (GoodsType type : productPurchased) data->RemoveProductPurchased(type);
        Written();
    }
    // The counter is emptied even without a DataInGame. Clearing laidOut_ and isEndProduct along
    // with the lists stops further payment until the next goods are laid out and scanned.
    productPurchased.clear();
    listProduct.clear();
    scanned_.clear();
    laidOut_ = nullptr;
    isEndProduct = false;
    isSalePersonCheckOut = false;
}

void CheckOut::InforPaymentConnect() {
    RemoveProductPurchased();
    GameSound(&MusicController::confirmMoney);
    PopPaymentConnect();
    isWait = false;
    if (InforNewDay* day = InforNewDay::ins) day->DirtyStoreReminder();
    if (Tutorial* tut = Tutorial::Current(); tut && tut->numberTut == 13) tut->SetTutorial();
}

void CheckOut::PopPaymentConnect() {
    engine::Text* label = txtPaymentConnect.Get();
    if (!label) return;
    engine::Transform* t = label->transform();
    // A payment right after the last: the last pop's end must not hide this one.
    engine::Tweens::KillTweensOf(label);
    // The sequence was created for the label while the scale tweens act on its transform, so both
    // have to be stopped.
    engine::Tweens::KillTweensOf(t);
    t->SetLocalScale(engine::Vector3(0.0f));
    label->gameObject()->SetActive(true);
    engine::Ref<engine::Text> ref(label);
    engine::Sequence seq = engine::Tweens::NewSequence(label);
    // The pop takes 1.2 seconds: 0.35 to grow to the resting size, 0.5 held there and 0.35 to
    // shrink back to nothing.
    seq.Append(engine::Tweens::Scale(t, restScaleConnect_, 0.35f).SetEase(engine::Ease::OutBack))
        .AppendInterval(0.5f)
        .Append(engine::Tweens::Scale(t, engine::Vector3(0.0f), 0.35f).SetEase(engine::Ease::InBack))
        .AppendCallback([ref] {
            // Hides the same child of salePerson that ShowGoods switched on when the goods were
            // laid out.
            if (UIInGame* hud = UIInGame::ins)
                if (engine::GameObject* prompt = hud->salePerson.Get(); prompt && prompt->transform()->childCount() > 0)
                    prompt->transform()->GetChild(0)->gameObject()->SetActive(false);
            if (engine::Text* l = ref.Get()) l->gameObject()->SetActive(false);
        });
}

} // namespace Tovanix
