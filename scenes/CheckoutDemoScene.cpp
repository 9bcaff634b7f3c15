// The store at work, headless or in a window: the game scene with the store open and its racks
// stocked at catalogue prices, and a scripted player at the counter who serves every customer
// through the controls a player uses. It walks up behind the desk and takes it with the pick-up
// button, clicks each laid-out item and then the held-out cash or card through the checkout
// view's camera (as the left mouse button does), counts the change with the coin and note
// buttons, largest first, or types the bill on the card keypad, and gets the first payment
// wrong on purpose before correcting it. Each sale is one log line.
//
// It lays out a store of its own, so it runs only in a data directory that holds no other
// store (--data-dir).
#include "engine/Camera.h"
#include "engine/CameraRig.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTest.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/people/PanelBankCard.h"
#include "game/people/PanelCastPayment.h"
#include "game/services/SplashScene.h"
#include "game/ui/PanelNpcVipTip.h"
#include "game/ui/UIInGame.h"
#include "game/world/DataControlerShelves.h"
#include "game/world/GoodsLocation.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;

constexpr const char* kScene = "CheckoutDemo";
constexpr const char* kLog = "checkout demo: ";
// Written with the demo's own store; a data directory with a store but without it is a player's.
constexpr const char* kOwnStoreKey = "CheckoutDemoStore";

constexpr const char* kPickUp = "HUD/Controls/BtnPickUp";
constexpr const char* kLeave = "HUD/BtnLeaveCheckOut";
constexpr const char* kCashPanel = "HUD/PanelCastPayment/Body/";
constexpr const char* kCardPanel = "HUD/PanelBankCard/Body/";
constexpr const char* kNoThanks = "HUD/PanelNpcVipTip/Body/BtnNoThanks";

// Paces the clicks so a sale can be followed in the window.
constexpr float kClickPause = 0.25f;
constexpr float kKeyPause = 0.12f;
constexpr float kPanelSlide = 0.5f; // the panels slide in for 0.35 s
constexpr float kStepTimeout = 12.0f;

// --- the store it lays out -----------------------------------------------------------------------

struct Placed {
    int fixtureTemplate; // as fixture boxes name the fixture templates
    Vector3 pos;
    float yaw;
};

constexpr float kFloor = -0.153f;
// Along the back wall and one row in the middle, fronts toward the counter.
const Placed kLayout[] = {
    {1, {1.5f, kFloor, 6.4f}, 180.0f},  // double dry rack
    {1, {4.7f, kFloor, 6.4f}, 180.0f},  // double dry rack
    {3, {7.8f, kFloor, 6.4f}, 180.0f},  // double door fridge
    {5, {10.8f, kFloor, 6.4f}, 180.0f}, // large cage
    {2, {3.0f, kFloor, 2.6f}, 180.0f},  // single door fridge
    {0, {7.0f, kFloor, 2.6f}, 180.0f},  // single dry rack
};

// Every rack full, each family's kinds dealt out in the order the racks lay them out; prices
// are left to the catalogue. Read off the fixture templates, so the counts always fit.
DataControlerShelves StockedLayout(PoolingObj& pool) {
    std::map<TypeShelves, std::size_t> dealt;
    DataControlerShelves layout;
    for (const Placed& p : kLayout) {
        const std::size_t t = std::size_t(p.fixtureTemplate);
        const GameObject* tmpl = t < pool.listShelves.size() ? pool.listShelves[t].Get() : nullptr;
        const Shelves* shelves = tmpl ? tmpl->GetComponent<Shelves>() : nullptr;
        if (!shelves) continue;
        auto fixture = std::make_shared<DataShelves>();
        fixture->index = ++layout.sumIndexShelves;
        fixture->indexShelves = p.fixtureTemplate;
        fixture->pos = p.pos;
        fixture->rot = {0.0f, p.yaw, 0.0f};
        for (const Ref<Rack>& rack : shelves->listRack) {
            auto record = std::make_shared<DataRack>();
            if (rack && !rack->listGoodsLocation.empty()) {
                const auto& offer = rack->listGoodsLocation;
                const GoodsLocation& kind = offer[dealt[shelves->typeShelves]++ % offer.size()];
                record->goodsType = kind.goodsType;
                record->quantityMax = int(kind.listPoint.size());
                record->quantityCurrent = record->quantityMax;
                record->idPetHappiness = GameController::IsPet(kind.goodsType) ? 100 : 0;
            }
            fixture->dataRacks.push_back(record);
        }
        layout.dataShelves.push_back(fixture);
    }
    return layout;
}

// --- the scripted player -------------------------------------------------------------------------

Vector3 PositionOf(const GameObject* go) { return go->transform()->position(); }

bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }

// Change counted largest first: notes, then coins, by their button labels.
std::vector<std::string> GreedyChange(float change) {
    struct Cash {
        int cents;
        const char* label;
    };
    static const Cash kCash[] = {{5000, "50"}, {2000, "20"}, {1000, "10"}, {500, "5"},    {200, "2"},   {100, "1"},
                                 {50, "0.50"}, {25, "0.25"}, {10, "0.10"}, {5, "0.05"}, {1, "0.01"}};
    int left = int(std::lround(double(change) * 100.0));
    std::vector<std::string> presses;
    for (const Cash& c : kCash)
        for (; left >= c.cents; left -= c.cents) presses.emplace_back(c.label);
    return presses;
}

struct CheckoutDemoPlayer : Component {
    ENGINE_COMPONENT(CheckoutDemoPlayer)

    int sales = 0;
    bool wrongAmountDone = false;

    void Start() override {
        if (GameController* gc = GameController::ins; gc && gc->statusStore != 1) {
            gc->statusStore = 1;
            gc->SetStatusStore();
        }
        StartCoroutine(Serve());
        StartCoroutine(KeepPopupsClosed());
    }

    // A popup that comes up (a level reached, an offer) is closed as a player closes it: with
    // its exit button. The VIP guest's tip popup is the sale's own business.
    Routine KeepPopupsClosed() {
        for (;;) {
            co_await WaitForSeconds{0.5f};
            UIInGame* hud = UIInGame::ins;
            if (!hud) continue;
            Transform* root = hud->transform();
            for (int i = 0; i < root->childCount(); ++i) {
                const GameObject* panel = root->GetChild(i)->gameObject();
                if (!panel->activeSelf() || panel->name() == "PanelNpcVipTip") continue;
                for (const char* button : {"/Body/BtnExit", "/Body/BtnNoThanks"}) {
                    const std::string path = hud->gameObject()->name() + "/" + panel->name() + button;
                    if (!Shown(UiTest::FindAny(path))) continue;
                    if (UiTest::Click(path)) Log::Info(Str(kLog, "closed the ", panel->name(), " popup"));
                    break;
                }
            }
        }
    }
    static CheckOut* Counter() { return CheckOut::ins; }
    static NPC* Head() {
        CheckOut* c = Counter();
        return c && !c->listSlotsNPC.empty() ? c->listSlotsNPC.front().Get() : nullptr;
    }
    // The head customer stands at the counter with its goods laid out.
    static bool HeadLaidOut() {
        CheckOut* c = Counter();
        NPC* head = Head();
        return c && head && !head->isGoPay && head->idQueuing == 0 && !c->listProduct.empty();
    }
    static GameObject* HeldProp(NPC* npc) {
        if (!npc) return nullptr;
        if (Shown(npc->money.Get())) return npc->money.Get();
        if (Shown(npc->bankCard.Get())) return npc->bankCard.Get();
        return nullptr;
    }

    // Waits for `done`, at most `seconds`; false (logged) on running out.
    Routine Await(std::function<bool()> done, const char* what, bool* ok, float seconds = kStepTimeout) {
        const double until = Time::time() + seconds;
        WaitUntil doneOrLate{[&] { return done() || Time::time() >= until; }};
        co_await doneOrLate;
        *ok = done();
        if (!*ok) Log::Warning(Str(kLog, what, " did not happen within ", FormatFixed(seconds, 0), " s"));
    }

    static bool Press(const std::string& path) {
        if (UiTest::Click(path)) return true;
        Log::Warning(Str(kLog, "the tap on ", path, " was refused: ", UiTest::lastRefusal()));
        return false;
    }

    // A left click at a point of the world, through the input the window feeds.
    Routine ClickWorld(Vector3 world) {
        GameController* gc = GameController::ins;
        Camera* cam = gc && gc->camMain ? gc->camMain.Get() : Camera::main();
        if (!cam) co_return;
        const Vector3 at = cam->WorldToScreenPoint(world);
        InputEvents& input = InputEvents::Get();
        input.MouseMove(at.x, float(Screen::height()) - at.y);
        input.MouseButtonDown(0);
        co_await NextFrame{};
        input.MouseButtonUp(0);
        co_await NextFrame{};
    }

    // Behind the desk, looking at it, and the pick-up button as a player takes the counter.
    Routine EnterCounter(bool* ok) {
        *ok = false;
        CheckOut* c = Counter();
        CharacterControl* player = CharacterControl::ins;
        AimController* aim = player ? player->aimControl.Get() : nullptr;
        if (!c || !aim || c->outlinableTable.empty() || !c->outlinableTable.front()) {
            Log::Warning(Str(kLog, "no player or desk to serve from"));
            co_return;
        }
        player->transform()->SetPosition(c->transform()->TransformPoint({0.0f, 0.0f, -1.0f}));
        const Vector3 eye = aim->transform()->position();
        const Vector3 d = PositionOf(c->outlinableTable.front()->gameObject()) - eye;
        const float yaw = std::atan2(d.x, d.z) * Mathf::Rad2Deg;
        const float pitch = std::atan2(-d.y, std::hypot(d.x, d.z)) * Mathf::Rad2Deg;
        aim->LookAxis = Vector2(0.0f);
        aim->currentRotation = Vector2(pitch, yaw);
        aim->transform()->SetLocalRotation(Quat::Euler(pitch, yaw, 0.0f));
        co_await WaitFrames{2}; // the aim finds the desk
        // The pick-up button acts as the finger goes down.
        const bool pressed = UiTest::Press(kPickUp);
        UiTest::Release();
        if (!pressed) {
            Log::Warning(Str(kLog, "the pick-up button was refused: ", UiTest::lastRefusal()));
            co_return;
        }
        Routine entered = Await([c] { return c->isCheckOut; }, "entering the counter", ok, 2.0f);
        co_await std::move(entered);
        if (!*ok) co_return;
        // The view blends over to the counter's camera.
        GameController* gc = GameController::ins;
        CameraRig* rig = gc && gc->camMain ? gc->camMain->gameObject()->GetComponent<CameraRig>() : nullptr;
        co_await NextFrame{};
        Routine blended = Await([rig] { return !rig || !rig->IsBlending(); }, "the view's blend", ok, 5.0f);
        co_await std::move(blended);
    }

    Routine LeaveCounter() {
        if (Counter() && Counter()->isCheckOut) Press(kLeave);
        co_await NextFrame{};
    }

    static bool Scannable(const GameObject* item) {
        if (!item->activeInHierarchy()) return false;
        const Collider* col = item->GetComponent<Collider>();
        return !col || col->enabled();
    }

    // Where to click an item: the middle of its top, then its middle, then the top's near edge.
    static Vector3 ClickPoint(const GameObject* item, int attempt) {
        const Collider* col = item->GetComponent<Collider>();
        if (!col) return PositionOf(item);
        const Bounds b = col->bounds();
        const Vector3 top(b.center.x, b.max().y - 0.005f, b.center.z);
        switch (attempt % 3) {
        case 0: return top;
        case 1: return b.center;
        default: return top - Vector3(0.0f, 0.0f, b.extents.z * 0.6f);
        }
    }

    // Every laid-out item clicked until the counter has them all; a click that takes another
    // item than the one aimed at (it stood in front) is as good.
    Routine ScanAll(bool* ok) {
        CheckOut* c = Counter();
        co_await WaitForSeconds{0.4f}; // the goods slide onto their places
        int misses = 0;
        while (!c->isEndProduct) {
            GameObject* next = nullptr;
            for (const Ref<GameObject>& item : c->listProduct)
                if (item && Scannable(item.Get())) {
                    next = item.Get();
                    break;
                }
            if (!next) {
                // The last ones are still on their way to the bag.
                co_await NextFrame{};
                if (++misses > 60) break;
                continue;
            }
            const int before = c->idHitGoods;
            co_await ClickWorld(ClickPoint(next, misses));
            if (c->idHitGoods > before) {
                misses = 0;
                co_await WaitForSeconds{kClickPause};
            } else if (++misses >= 6) {
                Log::Warning(Str(kLog, "clicks on '", next->name(), "' scanned nothing"));
                break;
            }
        }
        *ok = c->isEndProduct;
    }

    // The customer's cash or card clicked until its panel opens.
    Routine TakeProp(Ref<NPC> head, bool* cash, bool* ok) {
        Routine held =
            Await([head] { return HeldProp(head.Get()) != nullptr; }, "the customer holding out cash or card", ok);
        co_await std::move(held);
        if (!*ok) co_return;
        GameObject* prop = HeldProp(head.Get());
        *cash = prop == head->money.Get();
        auto opened = [] {
            UIInGame* hud = UIInGame::ins;
            return hud && ((hud->panelCastPayment && hud->panelCastPayment->gameObject()->activeSelf()) ||
                           (hud->panelBankCard && hud->panelBankCard->gameObject()->activeSelf()) ||
                           (hud->panelNpcVipTip && hud->panelNpcVipTip->gameObject()->activeSelf()));
        };
        for (float lift : {0.0f, 0.05f, -0.05f}) {
            if (opened()) break;
            co_await ClickWorld(PositionOf(prop) + Vector3(0.0f, lift, 0.0f));
        }
        *ok = opened();
        if (!*ok) Log::Warning(Str(kLog, "clicks on the customer's ", *cash ? "cash" : "card", " opened nothing"));
        co_await WaitForSeconds{kPanelSlide};
    }

    // By value: a routine outlives the expression that starts it.
    Routine PressAll(std::string panel, std::vector<std::string> keys) {
        for (const std::string& k : keys) {
            Press(panel + k);
            co_await WaitForSeconds{kKeyPause};
        }
    }

    static std::vector<std::string> CashPresses(float change) {
        std::vector<std::string> presses;
        for (const std::string& label : GreedyChange(change)) presses.push_back("BtnMoney_" + label);
        return presses;
    }

    static std::vector<std::string> Keys(const std::string& amount) {
        std::vector<std::string> keys;
        for (char ch : amount) keys.push_back(std::string("Key_") + ch);
        return keys;
    }

    static bool PanelOpen(bool cash) {
        UIInGame* hud = UIInGame::ins;
        if (!hud) return false;
        return cash ? hud->panelCastPayment && hud->panelCastPayment->gameObject()->activeSelf()
                    : hud->panelBankCard && hud->panelBankCard->gameObject()->activeSelf();
    }

    // One amount that is not the one due, OK'd, and seen refused: nothing booked, panel open.
    Routine PayWrongOnce(bool cash) {
        CheckOut* c = Counter();
        GameController* gc = GameController::ins;
        const float wallet = gc->moneyCurrent;
        std::string typed;
        if (cash) {
            // A dollar more than the change due.
            Routine count = PressAll(kCashPanel, CashPresses(c->moneyChange + 1.0f));
            co_await std::move(count);
            typed = Str("$", FormatFixed(c->moneyGiving, 2), " counted for $", FormatFixed(c->moneyChange, 2),
                        " change");
        } else {
            const std::string amount = FormatFixed(c->moneyTotal + 1.0f, 2);
            Routine type = PressAll(kCardPanel, Keys(amount));
            co_await std::move(type);
            typed = "$" + amount + " typed for $" + FormatFixed(c->moneyTotal, 2);
        }
        Press(std::string(cash ? kCashPanel : kCardPanel) + "BtnOk");
        const bool refused = PanelOpen(cash) && gc->moneyCurrent == wallet;
        if (refused) Log::Info(Str(kLog, "a wrong amount on purpose: ", typed, ", refused"));
        else Log::Error(Str(kLog, "a wrong amount was taken: ", typed));
        co_await WaitForSeconds{1.0f}; // the customer's failed-payment clip and the toast
        // Back to nothing counted or typed.
        if (cash) {
            Press(std::string(kCashPanel) + "BtnReset");
        } else {
            std::vector<std::string> deletes(Keys(FormatFixed(c->moneyTotal + 1.0f, 2)).size(), "Key_x");
            Routine erase = PressAll(kCardPanel, deletes);
            co_await std::move(erase);
        }
        co_await WaitForSeconds{kClickPause};
    }

    Routine Pay(bool cash) {
        CheckOut* c = Counter();
        if (cash) {
            Routine count = PressAll(kCashPanel, CashPresses(c->moneyChange));
            co_await std::move(count);
        } else {
            Routine type = PressAll(kCardPanel, Keys(FormatFixed(c->moneyTotal, 2)));
            co_await std::move(type);
        }
        Press(std::string(cash ? kCashPanel : kCardPanel) + "BtnOk");
    }

    // The VIP guest, served by us, holds out its cash or card again for the tip offer.
    Routine AnswerVipTip(Ref<NPC> guest) {
        CheckOut* c = Counter();
        bool ok = false;
        Routine offered = Await([c] { return c->isNpcVipTip; }, "the VIP guest's tip offer", &ok, 3.0f);
        co_await std::move(offered);
        if (!ok) co_return;
        bool cash = false;
        Routine take = TakeProp(guest, &cash, &ok);
        co_await std::move(take);
        if (!ok) co_return;
        if (Press(kNoThanks)) Log::Info(Str(kLog, "the VIP guest's tip offer answered: no thanks"));
    }

    Routine ServeHead(bool* served) {
        *served = false;
        CheckOut* c = Counter();
        GameController* gc = GameController::ins;
        const Ref<NPC> head = Head();
        bool ok = true;
        if (!c->isCheckOut) {
            co_await EnterCounter(&ok);
            if (!ok) co_return;
        }
        co_await ScanAll(&ok);
        if (!ok) co_return;
        bool cash = false;
        Routine take = TakeProp(head, &cash, &ok);
        co_await std::move(take);
        if (!ok || !PanelOpen(cash)) co_return;

        if (!wrongAmountDone) {
            wrongAmountDone = true;
            co_await PayWrongOnce(cash);
        }
        std::map<GoodsType, int> counted;
        for (GoodsType t : c->productPurchased) counted[t] += 1;
        std::string items;
        for (const auto& [type, n] : counted) {
            if (!items.empty()) items += ", ";
            auto entry = GameExtension::SetDataItems(type);
            items += entry ? entry->nameGoods : std::string(GoodsTypeName(type));
            if (n > 1) items += Str(" x", n);
        }
        const int count = int(c->productPurchased.size());
        const float total = c->moneyTotal, change = cash ? c->moneyChange : 0.0f;
        const float wallet = gc->moneyCurrent;
        std::string who = head->gameObject()->name();
        if (const auto clone = who.find("(Clone)"); clone != std::string::npos) who.erase(clone);
        const bool vip = head->idNpcVip == 1;
        co_await Pay(cash);
        if (PanelOpen(cash) || gc->moneyCurrent == wallet) {
            Log::Warning(Str(kLog, "the payment of ", who, " was not taken"));
            co_return;
        }
        ++sales;
        *served = true;
        Log::Info(Str(kLog, "sale ", sales, ": ", who, vip ? " (VIP)" : "", ", ", count,
                      count == 1 ? " item" : " items", " (", items, "), total $", FormatFixed(total, 2), ", ",
                      cash ? "cash" : "card", ", change $", FormatFixed(change, 2)));
        if (vip) {
            Routine answer = AnswerVipTip(head);
            co_await std::move(answer);
        }
    }

    Routine Serve() {
        co_await WaitForSeconds{0.5f};
        for (;;) {
            WaitUntil someoneAtTheCounter{[] { return HeadLaidOut(); }};
            co_await someoneAtTheCounter;
            const Ref<NPC> head = Head();
            bool served = false;
            co_await ServeHead(&served);
            if (!served) {
                // Start over from outside the counter.
                co_await LeaveCounter();
                co_await WaitForSeconds{1.0f};
                continue;
            }
            // The customer leaves 1.5 s after paying and the next steps up; nobody next: away
            // from the counter until someone queues.
            WaitUntil gone{[head] { return !head || Head() != head.Get(); }};
            co_await gone;
            co_await WaitForSeconds{0.5f};
            if (!HeadLaidOut() && !Head()) co_await LeaveCounter();
        }
    }
};

// A data directory that holds a player's store: it is left alone, and the screen says why.
void BuildRefusal() {
    GameObject* canvas = Ui::CreateCanvas("Refusal");
    Text* text = kit::Label("Message", canvas->transform(),
                            "The checkout demo lays out a store of its own and will not touch the one saved here.\n"
                            "Start it with --data-dir and an empty directory.",
                            30, TextAnchor::MiddleCenter);
    text->rectTransform()->Stretch();
}

void Build(Scene& scene) {
    if (PlayerPrefs::HasKey("SaveMoney") && !PlayerPrefs::HasKey(kOwnStoreKey)) {
        Log::Error(Str(kLog, "this data directory holds a store of a player's; nothing is laid out. Start the demo "
                             "with --data-dir and an empty directory"));
        BuildRefusal();
        return;
    }
    const SceneBuilder* store = SceneManager::FindBuilder(SplashScene::kGameScene);
    if (!store) {
        Log::Error(Str(kLog, "no store scene to serve in"));
        return;
    }
    (*store)(scene);
    // Read when the store starts: past the tutorial, every run on freshly stocked racks.
    PoolingObj* pool = FindObjectOfType<PoolingObj>(true);
    if (!pool) {
        Log::Error(Str(kLog, "the store has no pool of fixtures; nothing is laid out"));
        return;
    }
    PlayerPrefs::SetInt(kOwnStoreKey, 1);
    PlayerPrefs::SetInt("Tutorials", 1);
    PlayerPrefs::SetInt("SaveNumberTut", 0);
    PlayerPrefs::SetString("SaveDataShelves", JsonUtility::ToJson(StockedLayout(*pool), true));
    PlayerPrefs::Save();
    GameObject::Create("CheckoutDemo")->AddComponent<CheckoutDemoPlayer>();
}

} // namespace

void RegisterCheckoutDemoScene() { SceneManager::Register(kScene, Build); }

} // namespace scenes
