// The hired cleaner: which job it picks, the care steps it takes at a cage, sweeping a pile,
// what it leaves behind when it moves on, and its walk home at the new day.
#include "tests/game/PlayerTestSupport.h"

#include "engine/physics/Collider.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/world/Garbage.h"
#include "scenes/CleanerBuilder.h"
#include "scenes/PetCareTemplates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace player_test {
namespace {

using engine::GameObject;
using engine::Vector3;
using TypeAnim = NPCCleaningStaff::TypeAnim;

// Distance over the floor. Height is left out, so standing on a point counts even if the two
// heights differ: from (0, 0, 0) to (3, 1, 4) it is 5.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A store with the cleaner parked and hidden, pooled droppings and piles, and the store open
// so no pet's needs change while a test runs.
class CleanerWorld {
public:
    // The object is switched off before the component is added, so the cleaner does no work until
    // Hire. It is registered with the controller before BuildCleaner, which is handed nothing but
    // the controller.
    CleanerWorld() {
        auto* go = GameObject::Create("CleaningStaff");
        go->SetActive(false);
        w.gc->npcCleaningStaff = go->AddComponent<NPCCleaningStaff>();
        scenes::BuildCleaner(*w.gc);
        scenes::BuildExcrementTemplates(*w.pool);
        // The templates must exist before the pool is filled, because the first entry of the list
        // is what gets copied. Three droppings and two piles are set up.
        w.pool->SetUpInit(w.pool->listExcrement.front().Get(), 3, w.pool->transform());
        scenes::BuildGarbageTemplates(*w.pool);
        w.pool->SetUpInit(w.pool->listGarbage.front().Get(), 2, w.pool->transform());
        w.gc->statusStore = 1;
    }

    NPCCleaningStaff& cleaner() { return *w.gc->npcCleaningStaff; }

    // A cage fixture at x with two stand points in front and a pet in its rack's first slot.
    Shelves* Cage(float x, int happiness, int droppings = 0) {
        // The name uses the number of shelves so far, which keeps several cages in one world
        // apart.
        Shelves* s = w.MakeFixture("Cage" + std::to_string(w.gc->listShelves.size()), Vector3(x, 0.0f, 3.5f),
                                   TypeShelves::Cage);
        // The stand points lie 0.4 to either side and 1 in front of the cage. Each also gets an
        // empty entry in npcBuyGoods, which keeps the two lists the same length; an empty entry
        // marks the point as free.
        for (int i = 0; i < 2; ++i) {
            auto* point = GameObject::Create("Stand" + std::to_string(i), s->transform());
            point->transform()->SetLocalPosition({i == 0 ? -0.4f : 0.4f, 0.0f, -1.0f});
            s->listPointNPCBuyGoods.emplace_back(point);
            s->npcBuyGoods.emplace_back();
        }
        Rack* rack = s->listRack[0].Get();
        // The rack's data is filled in before SpawnGoods, which creates the pet from it.
        rack->dataRack->goodsType = GoodsType::Capybara;
        rack->dataRack->indexGoods = 1;
        rack->dataRack->quantityMax = 1;
        rack->dataRack->quantityCurrent = 1;
        rack->SpawnGoods(happiness, droppings);
        return s;
    }

    // Works only while the pet is in the first slot; once a test has cleared that slot there is
    // nothing to follow.
    static NPC_Pet* PetOf(Shelves* s) { return s->listRack[0]->listGoodsObj[0]->GetComponent<NPC_Pet>(); }

    Garbage* Pile(float x, float z) {
        // A new pile is recognised by the list growing, because SpawnGarbage's result is not used.
        // If nothing was spawned the caller gets null, not an older pile.
        const std::size_t before = w.gc->listGarbage.size();
        w.gc->SpawnGarbage(0, x, 0.0f, z);
        return w.gc->listGarbage.size() > before ? w.gc->listGarbage.back().Get() : nullptr;
    }

    // Switches the cleaner on, stores it as hired and lets ResetData pick a job. The choice is
    // made within the call, so tests can read it without running a frame.
    void Hire() {
        cleaner().gameObject()->SetActive(true);
        cleaner().SaveData(1, 1);
        cleaner().ResetData();
    }

    // Frames until `done`, at most `seconds`; whether it came.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        // Counts 60 frames to the second, so 10 s are 600 frames. The condition is tested before
        // each frame and once more after the last, and some callers record values inside it.
        const int frames = int(seconds * 60.0);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            w.h.Frames(1);
        }
        return done();
    }

    bool StandsAt(Vector3 p) { return Flat(cleaner().transform()->position(), p) <= NPCCleaningStaff::kArriveReach; }

    PlayerWorld w;
};

// Both must hold for the player to aim at a pile: a working collider and the pile's own consent.
bool Targetable(Garbage* pile) {
    auto* c = pile->GetComponent<engine::Collider>();
    return c && c->enabled() && pile->IsTargetable();
}

TEST(Cleaner, ChoosesTheLastCageAtNinetyOrLessElseThePileElseARest) {
    enum class Pick { FirstCage, SecondCage, Pile, Rest };
    struct Case {
        const char* name;
        int first, second; // happiness of the two cages in registry order; -1 for no cage
        bool pile;
        Pick pick;
    };
    // A cage qualifies at 90 or less, and the last one that does wins, not the neediest or the
    // nearest. With 80 and 80 that is the second; with 80 and 95 only the first qualifies. The
    // pile counts only when no cage does, as with 91 and 100.
    const Case cases[] = {
        {"80 before 95: the 80", 80, 95, true, Pick::FirstCage},
        {"95 before 80: the 80", 95, 80, false, Pick::SecondCage},
        {"both at 80: the later one", 80, 80, true, Pick::SecondCage},
        {"90 still calls for care", 90, 100, false, Pick::FirstCage},
        {"none under 91: the pile", 91, 100, true, Pick::Pile},
        {"nothing to do: a rest", 95, -1, false, Pick::Rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanerWorld s;
        // The cages are made in this order because the order of registration decides a tie.
        Shelves* a = c.first >= 0 ? s.Cage(-2.0f, c.first) : nullptr;
        Shelves* b = c.second >= 0 ? s.Cage(2.0f, c.second) : nullptr;
        Garbage* pile = c.pile ? s.Pile(0.0f, -2.0f) : nullptr;
        s.Hire();
        NPCCleaningStaff& n = s.cleaner();
        switch (c.pick) {
        case Pick::FirstCage:
        case Pick::SecondCage: {
            Shelves* want = c.pick == Pick::FirstCage ? a : b;
            EXPECT_EQ(n.shelvesSelect.Get(), want);
            EXPECT_EQ(n.rackSelect.Get(), want->listRack[0].Get());
            EXPECT_EQ(n.targetUpdate.Get(), want->listPointNPCBuyGoods[1].Get()) << "its last free stand point";
            if (pile) {
                EXPECT_TRUE(Targetable(pile)) << "a pile it did not choose stays the player's";
            }
            break;
        }
        case Pick::Pile:
            EXPECT_EQ(n.shelvesSelect.Get(), nullptr);
            EXPECT_EQ(n.garbageSelect.Get(), pile);
            EXPECT_FALSE(Targetable(pile)) << "the player can no longer aim at it";
            break;
        case Pick::Rest:
            EXPECT_EQ(n.targetMove, NPCCleaningStaff::kRestPoint);
            ASSERT_TRUE(s.RunUntil([&] { return n.isBreakTime; }, 15.0));
            EXPECT_TRUE(s.StandsAt(NPCCleaningStaff::kRestPoint));
            EXPECT_NEAR(std::fmod(n.transform()->eulerAngles().y + 360.0f, 360.0f), 0.0f, 0.5f);
            // A pet falls to 80 during the break: it goes only once the 5 s are up.
            CleanerWorld::PetOf(a)->UpgradeIdPetHappiness(-15);
            // The pet is now at 95 - 15 = 80 and would be chosen at once if the break could be cut
            // short. 4.8 s is just inside the 5 s, and 0.4 s more makes 5.2 s.
            s.w.h.Seconds(4.8);
            EXPECT_EQ(n.shelvesSelect.Get(), nullptr);
            EXPECT_TRUE(s.StandsAt(NPCCleaningStaff::kRestPoint));
            s.w.h.Seconds(0.4);
            EXPECT_EQ(n.shelvesSelect.Get(), a);
            break;
        }
    }
}

TEST(Cleaner, CaresForAPetAtEightyFiveStepByStepToAHundred) {
    struct Case {
        const char* name;
        int droppings;
        bool droppingsShown; // the count came back without its objects
        std::vector<TypeAnim> clips;
        std::vector<int> happiness;
    };
    // The first step lifts the pet from 85 to 95 and the second brings it to 100, not 105. The
    // droppings decide what each step is: with two, both are cleans; with one, nothing is left to
    // clean and the second step is a meal.
    const Case cases[] = {
        {"two droppings: two cleans", 2, true, {TypeAnim::Clean_case, TypeAnim::Clean_case}, {95, 100}},
        {"one droppings: a clean and a meal", 1, true, {TypeAnim::Clean_case, TypeAnim::Eat}, {95, 100}},
        {"two counted, none to be seen", 2, false, {TypeAnim::Clean_case, TypeAnim::Clean_case}, {95, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanerWorld s;
        Shelves* cage = s.Cage(1.0f, 85, c.droppings);
        NPC_Pet* pet = CleanerWorld::PetOf(cage);
        if (!c.droppingsShown) {
            // Hides the droppings and empties the list but leaves the count at 2. The care has to
            // go by the count, as there is no object left to clean up.
            for (auto& d : pet->listExcrement) d->SetActive(false);
            pet->listExcrement.clear();
        }
        ASSERT_EQ(pet->quantityExcrement, c.droppings);
        s.Hire();
        NPCCleaningStaff& n = s.cleaner();
        std::vector<TypeAnim> clips;
        std::vector<int> happiness;
        // The starting values are read after Hire, so only changes made by the cleaner's work are
        // recorded.
        TypeAnim last = n.typeAnim;
        int mood = pet->idPetHappiness;
        ASSERT_TRUE(s.RunUntil(
            [&] {
                // A step is recorded when the animation changes, so two cleans in a row appear as
                // two entries only because another animation comes between them.
                if (n.typeAnim != last) {
                    last = n.typeAnim;
                    if (last == TypeAnim::Clean_case || last == TypeAnim::Eat || last == TypeAnim::Caress)
                        clips.push_back(last);
                }
                if (pet->idPetHappiness != mood) happiness.push_back(mood = pet->idPetHappiness);
                return n.isBreakTime;
            },
            30.0))
            << "it never moved on to a rest";
        EXPECT_EQ(clips, c.clips);
        EXPECT_EQ(happiness, c.happiness);
        EXPECT_EQ(pet->quantityExcrement, 0);
        // The happiness is kept on the pet and in the rack's data, and both must end at 100.
        EXPECT_EQ(cage->listRack[0]->dataRack->idPetHappiness, 100);
        EXPECT_TRUE(pet->listExcrement.empty());
        EXPECT_TRUE(s.StandsAt(NPCCleaningStaff::kRestPoint)) << "the next job after the pet is content";
    }
}

TEST(Cleaner, ACageWhosePetIsGoneIsNoJob) {
    struct Case {
        const char* name;
        bool goneBeforeHire; // else taken while the cleaner walks there
    };
    for (const Case& c : {Case{"an empty first slot is never chosen", true}, Case{"taken on the way", false}}) {
        SCOPED_TRACE(c.name);
        CleanerWorld s;
        Shelves* cage = s.Cage(1.0f, 60);
        Rack* rack = cage->listRack[0].Get();
        Garbage* pile = s.Pile(-1.0f, -2.0f);
        // The slot stays in the list but holds null, so the first entry is present and empty. The
        // cleaner has to check the entry, not just the length of the list.
        auto takePet = [&] {
            rack->listGoodsObj[0]->SetActive(false);
            rack->listGoodsObj[0] = nullptr;
        };
        if (c.goneBeforeHire) takePet();
        s.Hire();
        NPCCleaningStaff& n = s.cleaner();
        if (c.goneBeforeHire) {
            EXPECT_EQ(n.shelvesSelect.Get(), nullptr);
            EXPECT_EQ(n.garbageSelect.Get(), pile);
        } else {
            // Here the cage was a valid choice at first, and the pet goes while the cleaner is on
            // its way. It must notice on its own and take up the pile, with no new call to
            // ResetData from the test.
            ASSERT_EQ(n.shelvesSelect.Get(), cage);
            s.w.h.Seconds(1.0);
            takePet();
        }
        // Either way the pile is swept and it ends up resting, not standing at the cage.
        EXPECT_TRUE(s.RunUntil([&] { return n.isBreakTime; }, 30.0));
        EXPECT_FALSE(pile->gameObject()->activeSelf());
        EXPECT_TRUE(s.StandsAt(NPCCleaningStaff::kRestPoint));
    }
}

TEST(Cleaner, SweepsAPileWithoutTakingThePlayersHold) {
    CleanerWorld s;
    Garbage* pile = s.Pile(0.0f, -2.0f);
    const int cap = s.w.gc->numberNPCMax;
    // A pet close-up holds the player the whole time.
    s.w.gc->isLockPlayer = true;
    s.Hire();
    NPCCleaningStaff& n = s.cleaner();
    // isCleanUp marks the start of the sweep, so the times below are measured from there and not
    // from the walk.
    ASSERT_TRUE(s.RunUntil([&] { return pile->isCleanUp; }, 10.0));
    EXPECT_EQ(n.typeAnim, TypeAnim::CleanFloor);
    EXPECT_TRUE(n.broom && n.broom->activeInHierarchy()) << "broom in hand";
    // 2.9 s is still within the 3 s sweep, and the 0.2 s added below goes past it. The pile must
    // disappear between the two checks.
    s.w.h.Seconds(2.9);
    EXPECT_TRUE(pile->gameObject()->activeSelf()) << "3 s from the sweep's start";
    s.w.h.Seconds(0.2);
    EXPECT_FALSE(pile->gameObject()->activeSelf());
    // A swept pile raises the limit on guests by one, also when the cleaner does it.
    EXPECT_EQ(s.w.gc->numberNPCMax, cap + 1);
    ASSERT_TRUE(s.RunUntil([&] { return n.isBreakTime; }, 10.0)) << "on to the next job";
    EXPECT_TRUE(s.w.gc->isLockPlayer) << "only the close-up lets the player go";
}

TEST(Cleaner, APileItChoseAndLeftIsThePlayersAgain) {
    struct Case {
        const char* name;
        bool dayEnds; // else a new job takes it elsewhere
    };
    for (const Case& c : {Case{"the day ends", true}, Case{"a new job", false}}) {
        SCOPED_TRACE(c.name);
        CleanerWorld s;
        Garbage* pile = s.Pile(3.0f, -3.0f);
        s.Hire();
        NPCCleaningStaff& n = s.cleaner();
        ASSERT_EQ(n.garbageSelect.Get(), pile);
        ASSERT_FALSE(Targetable(pile));
        s.w.h.Seconds(0.5);
        Shelves* cage = nullptr;
        if (c.dayEnds) {
            n.TimeOut();
        } else {
            // The cage is added only after the pile was chosen. At 70 it takes precedence at the
            // next choice, so ResetData has to let go of the pile and give it back to the player.
            cage = s.Cage(1.0f, 70);
            n.ResetData();
            EXPECT_EQ(n.shelvesSelect.Get(), cage);
        }
        EXPECT_EQ(n.garbageSelect.Get(), nullptr);
        EXPECT_TRUE(Targetable(pile));
        // Six seconds are twice the length of a sweep, long enough to show that no sweep was left
        // running on the abandoned pile.
        s.w.h.Seconds(6.0);
        EXPECT_TRUE(pile->gameObject()->activeSelf()) << "nobody swept it";
        EXPECT_FALSE(pile->isCleanUp);
    }
}

TEST(Cleaner, TheNewDaySendsItHomeToBeParkedAndHidden) {
    CleanerWorld s;
    NPCCleaningStaff& n = s.cleaner();
    s.Hire();
    ASSERT_TRUE(s.RunUntil([&] { return n.isBreakTime; }, 15.0));
    // TimeOut ends the break at once and starts the walk home. The cleaner hides itself only when
    // it gets there, which the next wait looks for.
    n.TimeOut();
    EXPECT_FALSE(n.isBreakTime);
    ASSERT_TRUE(s.RunUntil([&] { return !n.gameObject()->activeSelf(); }, 15.0));
    // Exact equality, unlike the other checks of where it stands: on arrival the cleaner is set on
    // the parking point, not merely within reach of it.
    EXPECT_EQ(n.transform()->position(), NPCCleaningStaff::kParkingPoint);
    EXPECT_FALSE(n.isGoHome);

    // Hired again on its way home: it turns back to work.
    s.Hire();
    ASSERT_TRUE(s.RunUntil([&] { return n.isBreakTime; }, 15.0));
    n.TimeOut();
    // One second in, the cleaner is still walking. Hiring it now must clear isGoHome, otherwise it
    // would go on to the parking point and hide while hired.
    s.w.h.Seconds(1.0);
    ASSERT_TRUE(n.isGoHome);
    s.Hire();
    EXPECT_FALSE(n.isGoHome);
    EXPECT_TRUE(s.RunUntil([&] { return n.isBreakTime; }, 15.0));
    EXPECT_TRUE(n.gameObject()->activeSelf());
    EXPECT_TRUE(s.StandsAt(NPCCleaningStaff::kRestPoint));
}

} // namespace
} // namespace player_test
