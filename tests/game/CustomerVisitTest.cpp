// A customer's visit: the wish list, the walk to a stand point, the price rule, taking units
// off the rack into the hand and onto the unpaid list, giving up, queueing, leaving; its clips
// and its speech bubble.
//
// The tiny store with the real customer template (its animator and clips, its bubble), fixtures
// laid out by each test, and a counter with four queue points. The store's own spawning is
// kept out of the way: customers come only when a test sends one.
#include "GameSceneSupport.h"
#include "RackFixture.h"
#include "StoreSceneSupport.h"

#include "engine/Animator.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "game/people/AnimNPC.h"
#include "game/people/AnimType.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/people/NPC_Pet.h"
#include "game/people/NpcChatBox.h"
#include "game/world/DataBox.h"
#include "game/world/Goods.h"
#include "game/world/MusicController.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "scenes/CustomerTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace gametest;

namespace {

using engine::GameObject;
using engine::Vector3;

// Tests derive the refusal line from this: 2.5 plus ten percent is 2.75. Changing it moves that
// line for the tests that set their own price as well.
constexpr float kMarket = 2.5f;
// Must stay under the 2.75 at which customers refuse, so that a test which leaves the price alone
// gets a customer who buys.
constexpr float kPrice = 2.0f;
// What one carried unit is worth after a kill. The kill test expects 2 x 1.25 = 2.50 for two
// units, which tells this price apart from the selling price of 2.00.
constexpr float kUnitPrice = 1.25f;
constexpr GoodsType kPet = GoodsType::Capybara;
const std::vector<std::string> kLines = {"pet A", "pet B", "till?", "waiting", "hello", "too dear", "bargain"};

// Twelve kinds of goods, in catalogue order.
std::vector<GoodsType> Kinds(int n) {
    std::vector<GoodsType> kinds;
    // Walks the enum by value from BeefSausage, so the enumerators after it have to stay
    // contiguous for as many kinds as a test asks for; twelve is the largest request here.
    for (int i = 0; i < n; ++i) kinds.push_back(GoodsType(int(GoodsType::BeefSausage) + i));
    return kinds;
}

std::shared_ptr<DataPriceMarket> CatalogueEntry(float market, float price, float unit) {
    auto e = std::make_shared<DataPriceMarket>();
    e->typeShelves = TypeShelves::DryRack;
    e->nameGoods = "Item";
    e->marketPrice = market;
    e->priceCurrent = price;
    e->UnitPrice = unit;
    // Kept below the unit price: 1.25 gives an import price of 1.00.
    e->importPrice = unit * 0.8f;
    return e;
}

// Runs as the scene's extra builder and adds to objects that already stand in the tiny store.
// GameController, Pool and CheckOut are looked up by name and used without a check, so they must
// exist before this runs.
void BuildVisitStore(engine::Scene&) {
    auto* gc = GameObject::Find("GameController")->GetComponent<GameController>();
    for (GoodsType kind : Kinds(12)) gc->dataPriceGoods->priceGoods.push_back({kind, CatalogueEntry(kMarket, kPrice, kUnitPrice)});
    // At 90 against a market price of 100 the pet stays under its refusal line of 110, so in the
    // happiness test the price cannot be what turns a customer away.
    gc->dataPriceGoods->priceGoods.push_back({kPet, CatalogueEntry(100.0f, 90.0f, 60.0f)});

    auto* pool = GameObject::Find("Pool")->GetComponent<PoolingObj>();
    // One template is enough because Spawn below always asks for gender 0. The male side is
    // covered by tests that build his controller or template directly.
    pool->listNPC = {scenes::BuildCustomerTemplate(TypeGender::Famale, kLines)};

    // The names count: the sad emoji test finds its emoji as "Emoji0(Clone)", the copy of the
    // first template here.
    for (int i = 0; i < 3; ++i) gc->listEmojiPet.emplace_back(GameObject::CreateTemplate("Emoji" + std::to_string(i)));

    auto* music = GameObject::Create("MusicController")->AddComponent<MusicController>();
    music->aus = GameObject::Create("Sound", music->transform())->AddComponent<engine::AudioSource>();
    music->aus_player = GameObject::Create("PlayerSound", music->transform())->AddComponent<engine::AudioSource>();

    auto* counter = GameObject::Find("CheckOut")->GetComponent<CheckOut>();
    counter->transform()->SetPosition({-2.0f, 0.0f, -4.0f});
    // Four queue points in a line before the counter, at local z 1.0, 1.8, 2.6 and 3.4; the first
    // in the list is the head of the queue.
    for (int i = 0; i < 4; ++i) {
        auto* p = GameObject::Create("Queue" + std::to_string(i), counter->transform());
        p->transform()->SetLocalPosition({0.0f, 0.0f, 1.0f + 0.8f * float(i)});
        counter->queuingPoint.emplace_back(p);
    }
    // Nine places along the counter top, from x -0.8 to 0.8, one for each item of the nine a
    // customer may carry at most.
    for (int i = 0; i < 9; ++i) {
        auto* p = GameObject::Create("Place" + std::to_string(i), counter->transform());
        p->transform()->SetLocalPosition({-0.8f + 0.2f * float(i), 1.0f, 0.0f});
        counter->listPointGoods.emplace_back(p);
    }
}

// The shared setup of the visit tests. A test opens the store, lays out fixtures with MakeFixture
// and fills them with Stock, then sends a customer with Spawn or SpawnAtRack and steps frames
// until something has happened. Fixtures and racks have to be in place before the customer is
// sent, since it picks its wishes and its fixture as it spawns.
class CustomerVisit : public ::testing::Test, public GameSceneTest {
protected:
    // Set in the constructor so that the builder is in place before a test body loads the scene
    // for the first time.
    CustomerVisit() { ExtraBuilder() = BuildVisitStore; }

    // Open, with the store's own spawning out of the way.
    void OpenAndStart() {
        LoadAndStart();
        // An open store is what gives a spawned customer its wishes. With the store left as loaded
        // it turns for home at once with an empty list, which the closed-door test relies on.
        gc().statusStore = 1;
        gc().SetStatusStore();
        Quiet();
    }
    // Empties the pool's list so the store's spawner has no template to copy, and keeps the
    // template for Spawn to lend back. Call it once after each load: a second call on the same
    // scene would take front() of an empty list.
    void Quiet() {
        customerTemplate = PoolingObj::ins->listNPC.front();
        PoolingObj::ins->listNPC.clear();
    }

    // A fixture standing at `pos` with `points` stand points before it.
    Shelves* MakeFixture(Vector3 pos, int points = 2) {
        // Numbered by how many fixtures are registered so far, which keeps the names apart within
        // one store.
        auto* go = GameObject::Create("Fixture" + std::to_string(gc().listShelves.size()));
        go->transform()->SetPosition(pos);
        auto* s = go->AddComponent<Shelves>();
        // Its periodic save would put it on the saved floor, which this store has no template
        // to rebuild from; claims are swept by the customers themselves.
        s->SetEnabled(false);
        for (int i = 0; i < points; ++i) {
            auto* p = GameObject::Create("Stand" + std::to_string(i), go->transform());
            // Points stand a metre apart, 1.2 in front of the fixture: the usual two are at x -0.5
            // and 0.5.
            p->transform()->SetLocalPosition({float(i) - 0.5f, 0.0f, 1.2f});
            // The stand points and the claims are parallel lists. A customer's idSlot indexes
            // both, so they must grow together; a null claim means the point is free.
            s->listPointNPCBuyGoods.emplace_back(p);
            s->npcBuyGoods.emplace_back(nullptr);
        }
        gc().listShelves.emplace_back(s);
        return s;
    }

    // Builds a loose unit with no slot of its own. A pet also gets the NPC_Pet and the collider
    // that the happiness test inspects once the pet has been picked up.
    static GameObject* MakeUnit(GoodsType type) {
        auto* go = GameObject::Create("Unit");
        go->AddComponent<Goods>()->goodsType = type;
        if (GameController::IsPet(type)) {
            go->AddComponent<NPC_Pet>();
            go->AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.3f));
        }
        // A child for the visible part of the unit. The nine-item test reads the active flag of
        // Goods::model() to see that a unit in the hand is hidden.
        GameObject::Create("Model", go->transform());
        return go;
    }

    // A rack of level `index` holding `units` units of `type` (room for `slots`).
    Rack* Stock(Shelves* s, GoodsType type, int units, int index = 0, int slots = 0) {
        // Room is the larger of the two numbers, so slots = 0 means exactly full. With units 1 and
        // slots 3 there are two free slots left for a unit to be received later.
        Rack* rack = MakeTestRack(s, index, {{type, std::max(slots, units)}}, {.priceTag = false});
        DataBox box;
        box.goodsType = type;
        // The rack is given its kind and its fresh slot lists before any unit arrives, because
        // ReceiveGoods below hands out an index into those lists.
        rack->SelectGoodsType(box);
        rack->NewListGoods();
        for (int i = 0; i < units; ++i) {
            GameObject* unit = MakeUnit(type);
            // Two steps make a unit available. ReceiveGoods types a slot and returns its index,
            // and ResetPos then sets the unit down at that slot's point. Without the second step
            // the unit counts as still flying and customers leave it alone.
            int slot = rack->ReceiveGoods(type, unit);
            unit->GetComponent<Goods>()->ResetPos(rack->SetPointGoods(slot));
        }
        // Well over the 70 a pet needs to be taken, so a stocked pet is for sale unless the test
        // lowers this afterwards.
        if (GameController::IsPet(type)) rack->dataRack->idPetHappiness = 90;
        gc().listRack.emplace_back(rack);
        return rack;
    }

    // Customers live under the controller's object, and those who have gone home are switched off
    // rather than removed, so the inactive ones have to be filtered out.
    static std::vector<NPC*> ActiveCustomers() {
        std::vector<NPC*> out;
        for (NPC* n : gc().gameObject()->GetComponentsInChildren<NPC>())
            if (n->gameObject()->activeInHierarchy()) out.push_back(n);
        return out;
    }

    // Sends one customer the way the store's spawner does.
    NPC* Spawn(int vip = 0, bool customer = true) {
        // The newcomer is found by comparing active customers before and after the call. This
        // works for a new copy and for a reused one alike, since a customer back in the pool is
        // inactive and so not in the first list.
        std::vector<NPC*> before = ActiveCustomers();
        // The template is lent for this one call and taken away again, so that no frame stepped
        // later can bring an uninvited customer.
        PoolingObj::ins->listNPC = {customerTemplate};
        gc().SpawnNPC(vip, 0, customer);
        PoolingObj::ins->listNPC.clear();
        for (NPC* n : ActiveCustomers())
            if (std::find(before.begin(), before.end(), n) == before.end()) return n;
        ADD_FAILURE() << "no customer came";
        return nullptr;
    }

    // The customer must have chosen a fixture already. Neither the fixture nor the slot index is
    // checked here, which is why SpawnAtRack tests shelvesSlect first.
    static Vector3 StandPoint(const NPC* npc) {
        const Shelves* s = npc->shelvesSlect.Get();
        return s->listPointNPCBuyGoods[std::size_t(npc->idSlot)]->transform()->position();
    }
    // At the stand point it chose: it looks in the next frame.
    NPC* SpawnAtRack(int vip = 0) {
        // Skips the walk by moving the customer straight to its point. As it looks at the rack in
        // the next frame, a test can still rewrite its wishes right after this call and have them
        // count.
        NPC* npc = Spawn(vip);
        if (npc && npc->shelvesSlect) npc->transform()->SetPosition(StandPoint(npc));
        return npc;
    }

    // Steps at 60 frames a second, so 3.0 means at most 180 frames. The condition is tested before
    // the first frame and again after the last, and the run stops at the first frame where it
    // holds, leaving that moment for the test to inspect.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < int(seconds * 60.0); ++i) {
            if (done()) return true;
            h.Frames(1);
        }
        return done();
    }

    // The clip the customer last asked for, kept by AnimNPC. It stays usable when the animator is
    // missing or lacks the state, where State below, which reads the animator itself, would not.
    static AnimType Clip(const NPC* npc) { return npc->animNPC->lastState(); }
    static std::string State(const NPC* npc) { return npc->animNPC->m_Anim->GetCurrentStateName(); }
    static bool Reaching(const NPC* npc) {
        AnimType a = Clip(npc);
        return a == AnimType::PickingUp_1 || a == AnimType::PickingUp_2 || a == AnimType::PickingUp_3 ||
               a == AnimType::PickingUp_4 || a == AnimType::PickingUp_5;
    }
    // Units taken into a customer's hand but not yet paid for, across all customers in the store.
    // A unit that is merely being reached for is not among them.
    static std::size_t Unpaid() { return DataInGame::ins->dataProductPurchased.dataProducts.size(); }
    static int OnRack(const Rack* r) { return r->dataRack->quantityCurrent; }
    // Slots still offered to customers. A reach empties the type of its slot at once, so this
    // falls from 3 to 2 before the unit reaches the hand, and goes back up if the customer gives
    // up.
    static int TypedSlots(const Rack* r) {
        return int(std::count_if(r->listSlotGoods.begin(), r->listSlotGoods.end(), [](GoodsType g) { return g != GoodsType::Null; }));
    }
    // Slots that hold an actual object. Compared with the typed slots and the stored count, it
    // shows whether the rack's three records agree after a reach is broken off.
    static int UnitsInSlots(const Rack* r) {
        return int(std::count_if(r->listGoodsObj.begin(), r->listGoodsObj.end(), [](const auto& o) { return bool(o); }));
    }
    // An empty result means no bubble is showing, whatever text the box may still hold from an
    // earlier line.
    static std::string Bubble(const NPC* npc) {
        const NpcChatBox* box = npc->npcChatBox.Get();
        return box->isShowing() ? box->txtTalk->text() : std::string();
    }
    // Adds up quantities instead of counting entries, since one inventory entry can stand for
    // several units.
    static int Carried(const NPC* npc) {
        int n = 0;
        for (const auto& e : npc->inventory) n += e.quantity;
        return n;
    }

    // The customer template set aside by Quiet and lent back to the pool by Spawn. It is null
    // until Quiet has run.
    engine::Ref<GameObject> customerTemplate;
};

// ---------------------------------------------------------------------------------------------
// The wish list

TEST_F(CustomerVisit, WishesAreOneToNineKindsOfOneOrTwoAndTheVipWantsTenOfEverything) {
    struct Case {
        int kinds;
        int vip;
        int minKinds, maxKinds; // over all the draws
        int minQty, maxQty;
    } cases[] = {{1, 0, 1, 1, 1, 2}, {12, 0, 1, 9, 1, 2}, {12, 1, 12, 12, 10, 10}};
    // A new store for each case, so racks and claims from the previous one do not widen the choice
    // of kinds.
    for (const Case& c : cases) {
        OpenAndStart();
        // None of the forty customers leaves during the draws, so sixty stand points keep there
        // from being a shortage of places to claim.
        Shelves* s = MakeFixture({4.0f, 0.0f, 2.0f}, 60);
        std::vector<GoodsType> kinds = Kinds(c.kinds);
        // Twelve racks share the six levels 0 to 5, two on each; the level plays no part in what
        // is wished for.
        for (std::size_t i = 0; i < kinds.size(); ++i) Stock(s, kinds[i], 1, int(i % 6));
        std::set<int> sizes, quantities;
        // Only the extremes over the forty draws are compared, so both the smallest and the
        // largest value have to turn up. Fewer draws would make it likelier that one end is
        // missed.
        for (int draw = 0; draw < 40; ++draw) {
            NPC* npc = Spawn(c.vip);
            std::set<GoodsType> wished;
            for (const auto& w : npc->listNPCWantBuyGoods) {
                wished.insert(w.goodsType);
                quantities.insert(w.quantity);
                EXPECT_NE(std::find(kinds.begin(), kinds.end(), w.goodsType), kinds.end()) << c.kinds;
            }
            // A kind wished twice would shrink the set but not the list, so unequal sizes give a
            // duplicate away.
            EXPECT_EQ(wished.size(), npc->listNPCWantBuyGoods.size()) << "a kind is wished once";
            sizes.insert(int(wished.size()));
        }
        // A std::set is ordered, so its first element is the smallest value seen and its last the
        // largest.
        EXPECT_EQ(*sizes.begin(), c.minKinds) << c.kinds << " kinds, vip " << c.vip;
        EXPECT_EQ(*sizes.rbegin(), c.maxKinds) << c.kinds << " kinds, vip " << c.vip;
        EXPECT_EQ(*quantities.begin(), c.minQty) << c.kinds << " kinds, vip " << c.vip;
        EXPECT_EQ(*quantities.rbegin(), c.maxQty) << c.kinds << " kinds, vip " << c.vip;
    }
}

TEST_F(CustomerVisit, NoCustomerCarriesMoreThanNineItems) {
    OpenAndStart();
    Shelves* s = MakeFixture({4.0f, 0.0f, 2.0f});
    std::vector<Rack*> racks;
    // The level is read before push_back grows the list, so the three racks land on levels 0, 1
    // and 2.
    for (GoodsType kind : Kinds(3)) racks.push_back(Stock(s, kind, 5, int(racks.size())));
    NPC* vip = SpawnAtRack(1);
    ASSERT_TRUE(RunUntil([&] { return vip->idQueuing >= 0; }, 40.0));
    // The VIP wants ten of each of three kinds, 30 units, and the racks hold 15. Neither number
    // stops it: the cap of nine does, and 15 - 9 = 6 units stay behind.
    EXPECT_EQ(vip->sumGoodsType, NPC::kMaxItems);
    EXPECT_EQ(Carried(vip), 9);
    EXPECT_EQ(vip->listGoodsObj.size(), 9u);
    EXPECT_EQ(Unpaid(), 9u);
    int left = 0;
    for (Rack* r : racks) left += OnRack(r);
    EXPECT_EQ(left, 15 - 9);
    EXPECT_EQ(CheckOut::ins->listSlotsNPC[0].Get(), vip);
    // Units in the hand are out of sight; the counter shows them again.
    h.Seconds(0.5);
    for (const auto& unit : vip->listGoodsObj) EXPECT_FALSE(unit->GetComponent<Goods>()->model()->activeSelf());
}

// ---------------------------------------------------------------------------------------------
// The price rule and the pets

TEST_F(CustomerVisit, ARefusalStartsAtMarketPricePlusTenPercent) {
    struct Case {
        float price;
        bool refused;
    } cases[] = {{kMarket + kMarket * 0.1f, true}, {kMarket + kMarket * 0.1f - 0.01f, false}, {9.0f, true}};
    // The bound belongs to the refusal. At 2.5 + 0.25 = 2.75 the customer turns away, and a cent
    // less, at 2.74, it reaches for the unit.
    for (const Case& c : cases) {
        OpenAndStart();
        Shelves* s = MakeFixture({4.0f, 0.0f, 2.0f});
        Rack* rack = Stock(s, GoodsType::BeefSausage, 3);
        rack->dataRack->dataPriceMarket->priceCurrent = c.price;
        NPC* npc = SpawnAtRack();
        h.Frames(2);
        if (c.refused) {
            EXPECT_EQ(Clip(npc), AnimType::Disappointed) << c.price;
            EXPECT_EQ(State(npc), "Disappointed") << c.price;
            EXPECT_EQ(Bubble(npc), kLines[5]) << c.price;
            // Nothing has been reserved by a refusal: the customer's count stays at zero and all
            // three slots keep their type.
            EXPECT_EQ(npc->sumGoodsType, 0) << c.price;
            EXPECT_EQ(TypedSlots(rack), 3) << c.price;
        } else {
            EXPECT_TRUE(Reaching(npc)) << c.price;
            EXPECT_EQ(npc->sumGoodsType, 1) << c.price;
            EXPECT_EQ(TypedSlots(rack), 2) << "the highest unit is reserved";
            // Three units fill slots 0, 1 and 2. Reservation starts from the top, so slot 2 is the
            // one that loses its type.
            EXPECT_EQ(rack->listSlotGoods[2], GoodsType::Null);
            EXPECT_EQ(Bubble(npc), "") << c.price;
        }
    }
}

TEST_F(CustomerVisit, TheSadEmojiRisesTwoMetresOverARefusingCustomer) {
    OpenAndStart();
    Rack* rack = Stock(MakeFixture({4.0f, 0.0f, 2.0f}), GoodsType::BeefSausage, 3);
    rack->dataRack->dataPriceMarket->priceCurrent = 5.0f;
    NPC* npc = SpawnAtRack();
    h.Frames(2);
    ASSERT_EQ(Clip(npc), AnimType::Disappointed);
    const Vector3 at = npc->transform()->position();
    std::vector<Vector3> sad;
    // The emoji is searched for among the scene's root objects, so it has to be spawned free of
    // the customer and not as its child. Finding exactly one also rules out a second copy.
    for (GameObject* go : engine::SceneManager::GetActiveScene()->GetRootGameObjects())
        if (go->name() == "Emoji0(Clone)") sad.push_back(go->transform()->position());
    ASSERT_EQ(sad.size(), 1u);
    EXPECT_NEAR(glm::length(sad[0] - (at + Vector3(0.0f, 2.0f, 0.0f))), 0.0f, 1e-4f);
}

TEST_F(CustomerVisit, PetsBelowSeventyHappinessAreNotTaken) {
    struct Case {
        int happiness;
        bool taken;
    } cases[] = {{69, false}, {70, true}};
    for (const Case& c : cases) {
        OpenAndStart();
        Rack* cage = Stock(MakeFixture({4.0f, 0.0f, 2.0f}), kPet, 1);
        // Replaces the 90 that Stock gave the pet and must come before the customer is sent. The
        // bound is inclusive: 70 is taken, 69 is not.
        cage->dataRack->idPetHappiness = c.happiness;
        NPC* npc = SpawnAtRack();
        // Long enough for the look and the whole reach, so a pet still in its cage after this was
        // turned down and not just slow to be picked up.
        h.Seconds(4.0);
        EXPECT_EQ(Unpaid(), c.taken ? 1u : 0u) << c.happiness;
        EXPECT_EQ(OnRack(cage) == 0, c.taken) << c.happiness;
        if (c.taken) {
            EXPECT_EQ(npc->idQueuing, 0) << "with the pet in its arms it queues";
            GameObject* pet = npc->listGoodsObj.front().Get();
            // In the arms the pet no longer collides and no longer knows a rack, so it neither
            // blocks anyone nor acts as if it were still in its cage.
            EXPECT_FALSE(pet->GetComponent<engine::Collider>()->enabled());
            EXPECT_EQ(pet->GetComponent<NPC_Pet>()->rack.Get(), nullptr);
        } else {
            EXPECT_EQ(npc->idQueuing, -1) << "nothing to pay for";
            EXPECT_EQ(Carried(npc), 0);
            EXPECT_TRUE(npc->isGoHome);
        }
    }
}

TEST_F(CustomerVisit, ElevenOfAHundredRefusalsBuyAnyway) {
    // A seed for each first draw of [0, 100), so every outcome of the refusal's draw is tried once.
    std::map<int, std::uint32_t> seedFor;
    // Tries seeds 1, 2, 3 and so on until each value from 0 to 99 has one. emplace ignores a value
    // already present, so the first seed that gives it is kept.
    for (std::uint32_t seed = 1; seedFor.size() < 100; ++seed) {
        engine::Random::InitState(seed);
        seedFor.emplace(engine::Random::Range(0, 100), seed);
    }
    OpenAndStart();
    Shelves* s = MakeFixture({4.0f, 0.0f, 2.0f});
    Rack* rack = Stock(s, GoodsType::BeefSausage, 4);
    rack->dataRack->dataPriceMarket->priceCurrent = 4.0f;
    int bought = 0, dropped = 0;
    for (int r = 0; r < 100; ++r) {
        NPC* npc = SpawnAtRack();
        ASSERT_NE(npc, nullptr);
        h.Frames(2);
        ASSERT_EQ(Clip(npc), AnimType::Disappointed) << r;
        // Seeded directly before the event so that the refusal's draw is the first one from this
        // seed. A frame or another random call in between would use up the chosen value.
        engine::Random::InitState(seedFor[r]);
        // The end of the clip is raised by hand, which keeps the draw under the test's control
        // instead of leaving it to the animator's timing.
        npc->animNPC->OnAnimationEvent("EventEndDisappointed");
        if (npc->sumGoodsType == 1) {
            ++bought;
            // Draws 0 to 10 buy in spite of the price, which makes 11 of the 100; draws 11 to 99
            // drop the wish, the other 89.
            EXPECT_LE(r, 10);
            EXPECT_TRUE(Reaching(npc)) << r;
        } else {
            ++dropped;
            EXPECT_TRUE(npc->listNPCWantBuyGoods.empty()) << "the refused wish is dropped";
            EXPECT_TRUE(npc->isGoHome) << "nothing else to buy";
        }
        // Sent home at once: it gives back what it reached for and goes back to the pool.
        npc->transform()->SetPosition(npc->posGoHome);
        npc->isGoHome = true;
        h.Frames(1);
        // The round must end with the customer back in the pool, or it would keep its reserved
        // unit and its stand point, and the four units would run out within a few rounds.
        ASSERT_FALSE(npc->gameObject()->activeSelf());
    }
    EXPECT_EQ(bought, 11);
    EXPECT_EQ(dropped, 89);
    EXPECT_EQ(TypedSlots(rack), 4) << "every reserved unit was given back";
    EXPECT_EQ(Unpaid(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Coming, giving up, queueing, leaving

TEST_F(CustomerVisit, ACustomerSentHomeAtAClosedDoorIsNeverCounted) {
    LoadAndStart();
    Quiet();
    Stock(MakeFixture({4.0f, 0.0f, 2.0f}), GoodsType::BeefSausage, 3);
    // An arbitrary count that is not zero, so that a customer who takes itself off without ever
    // having been added shows up as 1.
    gc().numberNPC = 2;
    NPC* npc = Spawn();
    EXPECT_TRUE(npc->isGoHome);
    EXPECT_TRUE(npc->listNPCWantBuyGoods.empty());
    EXPECT_EQ(gc().numberNPC, 2);
    // Half a metre short of home, so the last steps are walked and not skipped.
    npc->transform()->SetPosition(npc->posGoHome + Vector3(0.5f, 0.0f, 0.0f));
    ASSERT_TRUE(RunUntil([&] { return !npc->gameObject()->activeSelf(); }, 3.0));
    EXPECT_EQ(gc().numberNPC, 2);

    // An open store's customer counts itself, and its leaving takes exactly itself off.
    gc().statusStore = 1;
    gc().SetStatusStore();
    NPC* shopper = Spawn();
    // The count goes from 2 to 3 as the shopper arrives and back to 2 when it leaves, so the two
    // changes cancel out exactly.
    EXPECT_EQ(gc().numberNPC, 3);
    shopper->isGoHome = true;
    shopper->transform()->SetPosition(shopper->posGoHome);
    h.Frames(1);
    EXPECT_FALSE(shopper->gameObject()->activeSelf());
    EXPECT_EQ(gc().numberNPC, 2);
}

TEST_F(CustomerVisit, AFullQueueMakesItWanderAndQueueOnceASlotIsFree) {
    OpenAndStart();
    Rack* rack = Stock(MakeFixture({4.0f, 0.0f, 2.0f}), GoodsType::BeefSausage, 4);
    std::vector<GameObject*> blockers;
    // A bare NPC in each slot is enough to fill the queue; none of them ever shopped.
    for (auto& slot : CheckOut::ins->listSlotsNPC) {
        auto* b = GameObject::Create("Blocker");
        slot = b->AddComponent<NPC>();
        blockers.push_back(b);
    }
    NPC* npc = SpawnAtRack();
    // With one unit wanted, the first unit in the hand ends the shopping and the full queue is the
    // next thing the customer meets.
    npc->listNPCWantBuyGoods[0].quantity = 1;
    ASSERT_TRUE(RunUntil([&] { return Unpaid() == 1; }, 3.0));
    // Done shopping; no slot: it stands and waits.
    ASSERT_TRUE(RunUntil([&] { return Clip(npc) == AnimType::Idle && !npc->isMove && !npc->shelvesSlect; }, 3.0));
    const Vector3 stood = npc->transform()->position();
    // Shorter than the shortest wait of 1 s, so it must not have moved yet. Together with the 4.2
    // s allowed below this makes 5.1 s, just past the longest wait of 5 s.
    h.Seconds(0.9);
    EXPECT_EQ(npc->transform()->position(), stood);
    EXPECT_EQ(npc->idQueuing, -1);
    // Within 1 to 5 s it walks to some fixture and tries again.
    ASSERT_TRUE(RunUntil([&] { return npc->isMove && npc->shelvesSlect; }, 4.2));
    EXPECT_EQ(Unpaid(), 1u) << "done shopping: it takes nothing more";
    // Frees the third slot and no other, so the index 2 expected below shows that it took the free
    // one.
    CheckOut::ins->listSlotsNPC[2] = nullptr;
    ASSERT_TRUE(RunUntil([&] { return npc->idQueuing >= 0; }, 15.0));
    EXPECT_EQ(npc->idQueuing, 2);
    EXPECT_EQ(Unpaid(), 1u);
    EXPECT_EQ(OnRack(rack), 3);
}

TEST_F(CustomerVisit, NinePmDuringAReachGivesTheUnitBack) {
    OpenAndStart();
    Rack* rack = Stock(MakeFixture({4.0f, 0.0f, 2.0f}), GoodsType::BeefSausage, 3);
    NPC* npc = SpawnAtRack();
    h.Frames(2);
    ASSERT_TRUE(Reaching(npc));
    ASSERT_EQ(TypedSlots(rack), 2) << "reserved";
    // 21 x 3600 = 75600 seconds into the day is nine in the evening, when customers stop shopping.
    day().currentTime = 75600.0f;
    h.Frames(1);
    EXPECT_EQ(TypedSlots(rack), 3) << "back on the rack";
    // The three records of the rack must agree again. A slot that was typed but had no object, or
    // a count that had already fallen, would lose or double a unit.
    EXPECT_EQ(UnitsInSlots(rack), 3);
    EXPECT_EQ(OnRack(rack), 3);
    EXPECT_EQ(Unpaid(), 0u);
    EXPECT_TRUE(npc->isGoHome) << "an empty bag goes home";
    // The reach's moment passes without it taking anything.
    h.Seconds(2.0);
    EXPECT_EQ(Unpaid(), 0u);
    EXPECT_EQ(OnRack(rack), 3);
    EXPECT_EQ(Carried(npc), 0);
    // The unit also has to hang on its own slot's point again, not on the hand that was reaching
    // for it.
    EXPECT_EQ(rack->listGoodsObj[2]->transform()->parent(), rack->SetPointGoods(2)->transform());
}

TEST_F(CustomerVisit, NinePmWithGoodsInTheBagSendsItToPayAndTheRackAgreesWithTheUnpaidList) {
    OpenAndStart();
    Rack* rack = Stock(MakeFixture({4.0f, 0.0f, 2.0f}), GoodsType::BeefSausage, 5);
    NPC* npc = SpawnAtRack();
    // Two units are wanted so that closing time can fall between them, with the first in the bag
    // and the second still on its way.
    npc->listNPCWantBuyGoods[0].quantity = 2;
    ASSERT_TRUE(RunUntil([&] { return Unpaid() == 1; }, 3.0));
    ASSERT_TRUE(RunUntil([&] { return Reaching(npc) && npc->sumGoodsType == 2; }, 3.0)) << "reaching for the second";
    day().currentTime = 75600.0f;
    h.Frames(1);
    // Having something to pay for decides the way out: one unit in the bag sends it to the head of
    // the empty queue, where an empty bag would have sent it home.
    EXPECT_EQ(npc->idQueuing, 0);
    h.Seconds(2.0);
    EXPECT_EQ(Unpaid(), 1u);
    EXPECT_EQ(OnRack(rack), 4);
    EXPECT_EQ(TypedSlots(rack), 4);
    EXPECT_EQ(UnitsInSlots(rack), 4);
    EXPECT_EQ(Carried(npc), 1);
    // sumGoodsType includes the unit being reached for, so it stood at 2 and falls to 1 when that
    // unit goes back. Of the five units four remain, in all three records of the rack.
    EXPECT_EQ(npc->sumGoodsType, 1);
}

TEST_F(CustomerVisit, ALateEndOfARefusalDoesNothingOnceItHasGivenUp) {
    OpenAndStart();
    Rack* rack = Stock(MakeFixture({4.0f, 0.0f, 2.0f}), GoodsType::BeefSausage, 5);
    rack->dataRack->dataPriceMarket->priceCurrent = 4.0f;
    NPC* npc = SpawnAtRack();
    h.Frames(2);
    ASSERT_EQ(Clip(npc), AnimType::Disappointed);
    day().currentTime = 75600.0f;
    h.Frames(1);
    ASSERT_TRUE(npc->isGoHome);
    const auto wishes = npc->listNPCWantBuyGoods.size();
    // Whatever the draws, the clip's end finds it leaving.
    for (int i = 0; i < 20; ++i) npc->animNPC->OnAnimationEvent("EventEndDisappointed");
    EXPECT_EQ(npc->sumGoodsType, 0);
    EXPECT_EQ(npc->listNPCWantBuyGoods.size(), wishes);
    EXPECT_EQ(TypedSlots(rack), 5);
    EXPECT_TRUE(npc->isGoHome);
}

TEST_F(CustomerVisit, AQueuedCustomerTakesNothingMoreAndKeepsItsOneSlot) {
    OpenAndStart();
    Rack* rack = Stock(MakeFixture({4.0f, 0.0f, 2.0f}), GoodsType::BeefSausage, 5);
    NPC* npc = SpawnAtRack();
    npc->listNPCWantBuyGoods[0].quantity = 1;
    ASSERT_TRUE(RunUntil([&] { return npc->idQueuing >= 0; }, 4.0));
    const int slot = npc->idQueuing;
    // Late steps of the shopping: a look, a reach, the reach's moments.
    npc->listNPCWantBuyGoods.push_back({2, GoodsType::BeefSausage});
    npc->FindTheGoods();
    npc->BuyGoods();
    npc->animNPC->OnAnimationEvent("EventPickUp");
    npc->animNPC->OnAnimationEvent("EndEventPickUp");
    npc->animNPC->OnAnimationEvent("EventEndDisappointed");
    h.Seconds(1.0);
    EXPECT_EQ(npc->idQueuing, slot);
    // Queueing again must not claim a second slot, so the customer is counted over all slots and
    // not just looked up in its own.
    EXPECT_EQ(std::count(CheckOut::ins->listSlotsNPC.begin(), CheckOut::ins->listSlotsNPC.end(), engine::Ref<NPC>(npc)), 1);
    EXPECT_EQ(Unpaid(), 1u);
    EXPECT_EQ(TypedSlots(rack), 4);
    EXPECT_EQ(OnRack(rack), 4);
}

TEST_F(CustomerVisit, APendingLookOrPauseIsDroppedWhenItGivesUp) {
    struct Case {
        const char* moment;
        bool pause; // else the look after a reach
    } cases[] = {{"the look after a reach", false}, {"the pause before the next fixture", true}};
    for (const Case& c : cases) {
        OpenAndStart();
        Shelves* here = MakeFixture({4.0f, 0.0f, 2.0f});
        Rack* rack = Stock(here, GoodsType::BeefSausage, 5);
        Shelves* there = MakeFixture({8.0f, 0.0f, 2.0f});
        Rack* other = Stock(there, GoodsType::ChickenSausage, 5);
        NPC* npc = Spawn();
        // At the first fixture, wishing for the first kind, or only for what is at the second.
        for (const auto& ref : gc().listShelves)
            for (auto& claim : ref->npcBuyGoods)
                if (claim.Get() == npc) claim = nullptr;
        npc->shelvesSlect = here;
        npc->idSlot = here->IdSlot(npc);
        npc->listShelves = {here, there};
        npc->idWantBuyGoods = 0;
        // Wishing for nothing the first fixture has brings on the pause before the next one.
        // Wishing for its goods as well brings on a reach, and after the unit is taken, the look
        // that follows.
        if (c.pause) npc->listNPCWantBuyGoods = {{2, GoodsType::ChickenSausage}};
        else npc->listNPCWantBuyGoods = {{2, GoodsType::BeefSausage}, {2, GoodsType::ChickenSausage}};
        npc->transform()->SetPosition(StandPoint(npc));
        ASSERT_TRUE(RunUntil(
            [&] {
                return Clip(npc) == AnimType::Idle &&
                       (c.pause ? npc->idWantBuyGoods >= 1 : Unpaid() == 1);
            },
            4.0))
            << c.moment;
        // Zero in the pause and one after the reach. The expected rack count and the place in the
        // queue below both follow from it.
        const std::size_t unpaid = Unpaid();
        day().currentTime = 75600.0f;
        h.Frames(1);
        ASSERT_FALSE(npc->IsShopping()) << c.moment;
        // Gives the pending step ample time to fire. Had it survived giving up, the customer would
        // take another unit or claim a stand point in these seconds.
        h.Seconds(4.0);
        EXPECT_EQ(Unpaid(), unpaid) << c.moment;
        EXPECT_EQ(OnRack(rack), 5 - int(unpaid)) << c.moment;
        EXPECT_EQ(OnRack(other), 5) << c.moment;
        for (const auto& ref : gc().listShelves)
            for (const auto& claim : ref->npcBuyGoods) EXPECT_NE(claim.Get(), npc) << c.moment << ": a claim left";
        // After a reach it holds one unit and must stand in the queue exactly once; in the pause
        // its bag is empty, so it has no slot.
        EXPECT_EQ(std::count(CheckOut::ins->listSlotsNPC.begin(), CheckOut::ins->listSlotsNPC.end(), engine::Ref<NPC>(npc)),
                  c.pause ? 0 : 1)
            << c.moment;
    }
}

TEST_F(CustomerVisit, AUnitStillFlyingOntoTheRackIsNotTaken) {
    OpenAndStart();
    Rack* rack = Stock(MakeFixture({4.0f, 0.0f, 2.0f}), GoodsType::BeefSausage, 1, 0, 3);
    // A box's unit: its slot is typed at once, its object lands later.
    GameObject* flying = MakeUnit(GoodsType::BeefSausage);
    // ReceiveGoods without the ResetPos that Stock adds: slot 1 is typed and counted, but the unit
    // has not been set down.
    const int slot = rack->ReceiveGoods(GoodsType::BeefSausage, flying);
    ASSERT_EQ(slot, 1);
    NPC* npc = SpawnAtRack();
    npc->listNPCWantBuyGoods[0].quantity = 2;
    h.Seconds(4.0);
    EXPECT_EQ(Unpaid(), 1u) << "only the landed unit";
    EXPECT_EQ(rack->listSlotGoods[std::size_t(slot)], GoodsType::BeefSausage);
    EXPECT_EQ(rack->listGoodsObj[std::size_t(slot)].Get(), flying);
    // The rack counted two units, the flying one included. One was taken, so one is left, and it
    // is the one in the air.
    EXPECT_EQ(OnRack(rack), 1);
}

TEST_F(CustomerVisit, ItArrivesHomeOnTheGroundPlane) {
    LoadAndStart();
    Quiet();
    NPC* npc = Spawn(0, false);
    // The false passed as customer makes it a pedestrian, who walks home without visiting the
    // store.
    ASSERT_TRUE(npc->isPedestrian);
    // The way-home point lies off the ground it walks on; only x and z count.
    npc->transform()->SetPosition({npc->posGoHome.x + 0.05f, npc->posGoHome.y + 0.5f, npc->posGoHome.z});
    h.Frames(1);
    EXPECT_FALSE(npc->gameObject()->activeSelf());
}

TEST_F(CustomerVisit, TheAvoidancePriorityStaysWithinTheAgentsRange) {
    LoadAndStart();
    Quiet();
    NPC* npc = Spawn(0, false);
    const std::size_t before = warnings.size();
    struct Case {
        int given, kept;
    } cases[] = {{0, 0}, {42, 42}, {99, 99}, {100, 99}, {100000, 99}, {-5, 0}};
    // Values are held to 0 to 99 at both ends: 100 and 100000 become 99, and -5 becomes 0. The
    // warning count shows that this happens quietly.
    for (const Case& c : cases) {
        npc->UpgradePriority(c.given);
        EXPECT_EQ(npc->navMesh->avoidancePriority(), c.kept) << c.given;
    }
    EXPECT_EQ(warnings.size(), before) << "a long day's count is no fault";
}

// ---------------------------------------------------------------------------------------------
// Across a kill

TEST_F(CustomerVisit, AKillMidVisitCreditsTheCarriedGoodsOnceAtTheNextStart) {
    OpenAndStart();
    Rack* rack = Stock(MakeFixture({4.0f, 0.0f, 2.0f}), GoodsType::BeefSausage, 5);
    struct Write {
        std::string key;
        bool held; // not on the disk yet when handed over: it flushes with what follows
    };
    std::vector<Write> writes;
    // Notes for each saved list whether PlayerPrefs still had unflushed changes at that moment,
    // which is how the test sees what a kill right then would have lost.
    DataInGame::ins->onListWritten = [&](const std::string& key) { writes.push_back({key, engine::PlayerPrefs::IsDirty()}); };
    NPC* npc = SpawnAtRack();
    npc->listNPCWantBuyGoods[0].quantity = 2;
    ASSERT_TRUE(RunUntil([&] { return Unpaid() == 2; }, 5.0));
    // The hook holds a reference to the local list of writes, so it is taken off before the store
    // is brought down and long before the list goes out of scope.
    DataInGame::ins->onListWritten = nullptr;
    EXPECT_EQ(OnRack(rack), 3);
    int records = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].key != DataInGame::kKeyProductPurchased) continue;
        ++records;
        EXPECT_TRUE(writes[i].held) << "the unpaid record waits for the rack's count";
        ASSERT_LT(i + 1, writes.size());
        // The shelves must be saved directly after each unpaid record, so that both reach the disk
        // together. If a kill could fall between them, a unit might be credited and still stand on
        // the rack, or be gone from both.
        EXPECT_EQ(writes[i + 1].key, "SaveDataShelves");
    }
    // One record per unit, written as it is taken, and not one for the whole visit.
    EXPECT_EQ(records, 2);

    const float before = gc().moneyCurrent;
    Crash();
    // Two carried units at 1.25 add 2.50. The list is emptied as it is credited, so the second
    // start below finds nothing more to add.
    EXPECT_NEAR(gc().moneyCurrent, before + 2.0f * kUnitPrice, 1e-3f);
    EXPECT_EQ(Unpaid(), 0u);
    Restart();
    EXPECT_NEAR(gc().moneyCurrent, before + 2.0f * kUnitPrice, 1e-3f) << "credited once";
}

// ---------------------------------------------------------------------------------------------
// Clips

TEST_F(CustomerVisit, EachRackLevelHasItsReachClip) {
    // Levels 3 and 4 share a clip, and everything from level 5 up uses the highest one; level 7
    // checks that there is no gap beyond the last clip.
    struct Case {
        int index;
        AnimType clip;
    } cases[] = {{0, AnimType::PickingUp_1}, {1, AnimType::PickingUp_2}, {2, AnimType::PickingUp_3},
                 {3, AnimType::PickingUp_4}, {4, AnimType::PickingUp_4}, {5, AnimType::PickingUp_5},
                 {7, AnimType::PickingUp_5}};
    for (const Case& c : cases) {
        OpenAndStart();
        Rack* rack = Stock(MakeFixture({4.0f, 0.0f, 2.0f}), GoodsType::BeefSausage, 2, c.index);
        NPC* npc = SpawnAtRack();
        h.Frames(2);
        EXPECT_EQ(Clip(npc), c.clip) << c.index;
        EXPECT_EQ(State(npc), AnimTypeName(c.clip)) << c.index;
        // The clip's own moments carry the visit on: in the hand, then a look again.
        ASSERT_TRUE(RunUntil([&] { return Unpaid() == 1; }, 2.0)) << c.index;
        EXPECT_EQ(OnRack(rack), 1) << c.index;
    }
}

TEST_F(CustomerVisit, AMissingStateOrAnimatorNeverHoldsTheVisitUp) {
    // A controller without the low reach and without the refusal.
    auto reduced = std::make_shared<engine::AnimatorController>(*scenes::CustomerController(TypeGender::Famale));
    std::erase_if(reduced->states, [](const engine::AnimatorStateData& s) {
        return s.name == "PickingUp_1" || s.name == "Disappointed";
    });
    struct Case {
        const char* what;
        std::function<void(NPC*)> spoil;
    } cases[] = {
        {"a missing state", [&](NPC* n) { n->animNPC->m_Anim->SetController(reduced); }},
        {"no animator", [](NPC* n) { n->animNPC->m_Anim = nullptr; }},
    };
    for (const Case& c : cases) {
        OpenAndStart();
        Shelves* s = MakeFixture({4.0f, 0.0f, 2.0f});
        Rack* rack = Stock(s, GoodsType::BeefSausage, 4, 0);
        Rack* dear = Stock(s, GoodsType::ChickenSausage, 2, 1);
        // At 9.0 this kind is refused, which leads to the missing Disappointed state, while the
        // cheap kind on level 0 needs the missing PickingUp_1.
        dear->dataRack->dataPriceMarket->priceCurrent = 9.0f;
        // Spawned without being put at the rack yet, so that the animator is spoiled before the
        // customer takes its first look.
        NPC* npc = Spawn();
        c.spoil(npc);
        npc->transform()->SetPosition(StandPoint(npc));
        npc->listNPCWantBuyGoods = {{2, GoodsType::BeefSausage}, {1, GoodsType::ChickenSausage}};
        const std::size_t before = warnings.size();
        ASSERT_TRUE(RunUntil([&] { return Unpaid() == 2; }, 3.0)) << c.what;
        EXPECT_EQ(OnRack(rack), 2) << c.what;
        // The refusal too ends at once: on to the queue with what it has.
        ASSERT_TRUE(RunUntil([&] { return npc->idQueuing >= 0; }, 3.0)) << c.what;
        // Two units are certain. A third is possible because 11 of 100 refusals buy anyway, and
        // the draw is left to chance here.
        EXPECT_LE(Unpaid(), 3u) << c.what;
        const auto said = std::count_if(warnings.begin() + std::ptrdiff_t(before), warnings.end(), [](const std::string& w) {
            return w.find("PickingUp_1") != std::string::npos || w.find("no animator") != std::string::npos;
        });
        // Two reaches go through the same gap but it is reported once, so a long day does not fill
        // the log.
        EXPECT_EQ(said, 1) << c.what << ": said once";
    }
}

TEST(CustomerController, EveryStateAndTheEventsTheVisitWaitsFor) {
    for (TypeGender g : {TypeGender::Famale, TypeGender::Male}) {
        auto c = scenes::CustomerController(g);
        // One state for each AnimType and no extras; the loop then finds each by name, so a
        // renamed state fails even when the number is right.
        ASSERT_EQ(int(c->states.size()), kAnimTypeCount);
        for (int i = 0; i < kAnimTypeCount; ++i) EXPECT_GE(c->FindState(AnimTypeName(AnimType(i))), 0) << i;
        // Collects the event names of one state in stored order. The comparisons below depend on
        // that order: a unit has to be picked up before the reach can end.
        auto events = [&](AnimType t) {
            std::vector<std::string> names;
            for (const auto& e : c->states[std::size_t(c->FindState(AnimTypeName(t)))].events) names.push_back(e.functionName);
            return names;
        };
        for (AnimType reach : {AnimType::PickingUp_1, AnimType::PickingUp_2, AnimType::PickingUp_3, AnimType::PickingUp_4,
                               AnimType::PickingUp_5})
            EXPECT_EQ(events(reach), (std::vector<std::string>{"EventPickUp", "EndEventPickUp"}));
        EXPECT_EQ(events(AnimType::Pay), (std::vector<std::string>{"EventTypePayment", "EventPay"}));
        EXPECT_EQ(events(AnimType::Disappointed), std::vector<std::string>{"EventEndDisappointed"});
        EXPECT_EQ(events(AnimType::PaymentFailed), std::vector<std::string>{"EventEndPaymentFailed"});
        const std::string voice = g == TypeGender::Male ? "EventSound_MaleWaitingForPayment"
                                                        : "EventSound_FemaleWaitingForPayment";
        for (AnimType wait : {AnimType::WaitingForPayment_1, AnimType::WaitingForPayment_2})
            EXPECT_EQ(events(wait), (std::vector<std::string>{voice, "EventEndWaitingForPayment"}));
    }
}

TEST_F(CustomerVisit, VoicesFollowTheCustomersGender) {
    LoadAndStart();
    Quiet();
    engine::NullAudioBackend& device = *engine::AudioMixer::Get().nullBackend();
    // Makes a customer straight from its template, past the pool and the spawner, so
    // NPCGetComponent is called by hand to have its parts ready before animNPC is used.
    auto make = [](TypeGender g) {
        GameObject* go = engine::Instantiate(scenes::BuildCustomerTemplate(g, kLines));
        NPC* npc = go->GetComponent<NPC>();
        npc->NPCGetComponent();
        return npc;
    };
    NPC* woman = make(TypeGender::Famale);
    NPC* man = make(TypeGender::Male);
    for (int i = 0; i < 40; ++i) {
        woman->animNPC->SetAnimPaymentFailed();
        man->animNPC->SetAnimPaymentFailed();
        h.Frames(1);
    }
    const int f1 = device.StartCount("paymentFailedFamale_1"), f2 = device.StartCount("paymentFailedFamale_2");
    EXPECT_GT(f1, 0);
    EXPECT_GT(f2, 0);
    // One voice per failed payment: the woman's two recordings share the forty calls and both get
    // used, while all forty of the man's go to his first recording.
    EXPECT_EQ(f1 + f2, 40);
    EXPECT_EQ(device.StartCount("paymentFailedMale_1"), 40);

    // The waiting voice comes from the customer itself, at the stored sound volume.
    engine::PlayerPrefs::SetFloat("SaveSound", 0.4f);
    woman->animNPC->OnAnimationEvent("EventSound_FemaleWaitingForPayment");
    h.Frames(1);
    EXPECT_EQ(device.StartCount("female_WaitingForPayment", woman->ausNPC->gameObject()->name()), 1);
    EXPECT_FLOAT_EQ(woman->ausNPC->volume(), 0.4f);
}

// ---------------------------------------------------------------------------------------------
// The speech bubble

TEST_F(CustomerVisit, ABubbleShowsOneLineForThreeUnscaledSecondsAndDropsWhatComesMeanwhile) {
    struct Case {
        float timeScale;
    } cases[] = {{1.0f}, {0.0f}};
    // The second case stops game time altogether. The bubble must still pop, stay and vanish as at
    // normal speed, so it has to run on unscaled time.
    for (const Case& c : cases) {
        LoadAndStart();
        Quiet();
        NPC* npc = Spawn(0, false);
        NpcChatBox* box = npc->npcChatBox.Get();
        engine::Time::SetTimeScale(c.timeScale);
        box->Talk(5);
        EXPECT_EQ(Bubble(npc), kLines[5]);
        EXPECT_EQ(box->img->transform()->localScale().x, 0.0f) << "it pops from nothing";
        h.Seconds(0.4);
        EXPECT_GT(box->img->transform()->localScale().x, 0.5f) << c.timeScale;
        h.Seconds(0.6);
        EXPECT_NEAR(box->img->transform()->localScale().x, 1.0f, 1e-4f) << c.timeScale;
        // One second in, the first line is still up, so this one is dropped and not queued for
        // later.
        box->Talk(6);
        EXPECT_EQ(Bubble(npc), kLines[5]) << "a line is never cut short";
        // Brings the total to 2.9 s with the line still up; the 0.2 s that follow make it 3.1,
        // just past the end.
        h.Seconds(1.9);
        EXPECT_EQ(Bubble(npc), kLines[5]) << c.timeScale;
        h.Seconds(0.2);
        EXPECT_EQ(Bubble(npc), "") << c.timeScale << ": gone after 3 s, and the dropped line never shows";
        box->Talk(6);
        EXPECT_EQ(Bubble(npc), kLines[6]);
        // The time scale is global and outlives the scene, so a 0 left behind would freeze
        // whatever runs next.
        engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(CustomerVisit, ABubbleFacesThePlayerAndCopesWithMissingLines) {
    LoadAndStart();
    Quiet();
    NPC* npc = Spawn(0, false);
    NpcChatBox* box = npc->npcChatBox.Get();
    box->Talk(99);
    EXPECT_EQ(Bubble(npc), kLines[0]) << "an unknown line shows line 0";
    EXPECT_FALSE(warnings.empty());
    h.Frames(3);
    const Vector3 player = CharacterControl::ins->transform()->position();
    const Vector3 at = box->canvas->transform()->position();
    Vector3 away = at - player;
    // Height is left out because the bubble turns about the vertical axis and does not tilt. Its
    // forward points away from the player, which puts the readable side towards them.
    away.y = 0.0f;
    const Vector3 forward = box->canvas->transform()->forward();
    EXPECT_GT(glm::dot(glm::normalize(away), forward), 0.999f) << "its front turned to the player";
    // Lets the first line run out. While it is showing, the next Talk would be dropped and the
    // empty list never reached.
    h.Seconds(3.1);

    box->listTalk.clear();
    const std::size_t before = warnings.size();
    box->Talk(2);
    EXPECT_EQ(Bubble(npc), "");
    EXPECT_EQ(warnings.size(), before + 1);
}

// ---------------------------------------------------------------------------------------------
// In the store as it ships: navigation, the real templates and the starter cages

class CustomerVisitInTheStore : public RealStoreTest {};

TEST_F(CustomerVisitInTheStore, CustomersWalkInTakeTheStarterPetsAndQueueAtTheCounter) {
    Start();
    GameController& gc = *GameController::ins;
    gc.statusStore = 1;
    gc.SetStatusStore();
    std::vector<Rack*> cages;
    for (const auto& ref : gc.listRack)
        if (Rack* r = ref.Get(); r && !r->IsEmpty()) {
            // Above the 70 a pet needs, so the starter pets are for sale whatever state the store
            // starts them in.
            r->dataRack->idPetHappiness = 90;
            cages.push_back(r);
        }
    ASSERT_FALSE(cages.empty());
    int units = 0;
    for (Rack* r : cages) units += r->dataRack->quantityCurrent;
    auto unpaid = [] { return DataInGame::ins->dataProductPurchased.dataProducts.size(); };
    NPC* head = nullptr;
    // 120 x 60 frames are two minutes of play, walking included; the loop ends as soon as someone
    // stands at the head.
    for (int i = 0; i < 120 * 60 && !head; ++i) {
        h.Frames(1);
        // A slot is held from the moment it is chosen, before the walk to it. Waiting for isGoPay
        // to clear means the customer has arrived.
        if (NPC* n = CheckOut::ins->listSlotsNPC.front().Get(); n && !n->isGoPay && n->idQueuing == 0) head = n;
    }
    ASSERT_NE(head, nullptr) << "someone queued at the head within two minutes";
    EXPECT_FALSE(head->navMesh->enabled()) << "standing, off the mesh";
    EXPECT_FALSE(head->listGoodsObj.empty());
    // Other customers may have taken units by now, so the list can be longer than what the head of
    // the queue carries, but not shorter.
    EXPECT_GE(unpaid(), head->listGoodsObj.size());
    int left = 0;
    // An emptied cage counts as zero without its record being read. What is left plus the unpaid
    // list must equal the starting number, so no unit is lost or counted twice.
    for (Rack* r : cages) left += r->IsEmpty() ? 0 : r->dataRack->quantityCurrent;
    EXPECT_EQ(left + int(unpaid()), units) << "every unit is on a rack or on the unpaid list";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
