// Caged pets: their needs in game time, their droppings, their walk, and the care close-ups the
// HUD's buttons start.
#include "tests/game/PlayerTestSupport.h"
#include "tests/game/StoreSceneSupport.h"

#include "engine/Camera.h"
#include "engine/Tween.h"
#include "engine/ui/UiTest.h"
#include "game/world/Excrement.h"
#include "game/world/HandUpdate.h"
#include "game/world/InforNewDay.h"
#include "scenes/PetCareTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace player_test {
namespace {

using engine::GameObject;
using engine::UiTest;
using engine::Vector3;

constexpr const char* kEat = "HUD/Controls/InteractBtn/BtnEat";

// Whether a warning of `who` was logged (the test world's other parts may say things of their own).
bool Warned(const PlayerWorld& w, const std::string& who) {
    return std::any_of(w.warnings.begin(), w.warnings.end(),
                       [&](const std::string& m) { return m.find(who) != std::string::npos; });
}

// Counts the droppings a player could see, leaving out empty references and hidden objects, so it
// can be held against the pet's own counter.
int ShownDroppings(const NPC_Pet* pet) {
    return int(std::count_if(pet->listExcrement.begin(), pet->listExcrement.end(),
                             [](const auto& r) { return r && r->activeInHierarchy(); }));
}

// A cage rack with its close-ups and a capybara restored into it, the droppings pool, and a
// day clock for the game-time factor.
struct PetCage {
    // SpawnGoods has to come last: it restores the pet from the rack's record, with the close-ups,
    // the droppings pool and the clock already in place. Happiness and droppings are passed on as
    // they are, even out of range, so that the restore's own clamping can be tested.
    explicit PetCage(PlayerWorld& w, int happiness = 80, int droppings = 0, float factor = 5.0f) {
        fixture = w.MakeFixture("Cage", Vector3(0.0f, 0.0f, 3.5f), TypeShelves::Cage);
        rack = fixture->listRack[0].Get();
        scenes::BuildCageCloseUps(*rack, Vector3(1.0f, 0.6f, 0.8f));
        auto* bowl = GameObject::Create("Foods", rack->transform());
        bowl->SetActive(false);
        rack->foods = bowl;
        scenes::BuildExcrementTemplates(*w.pool);
        w.pool->SetUpInit(w.pool->listExcrement.front().Get(), 2, w.pool->transform());
        auto* dayGo = GameObject::Create("InforNewDay");
        // The clock is switched off before its object becomes active, so it supplies the time
        // factor without running a day of its own.
        dayGo->SetActive(false);
        auto* day = dayGo->AddComponent<InforNewDay>();
        day->SetEnabled(false);
        dayGo->SetActive(true);
        day->timeConfig = factor;
        rack->dataRack->goodsType = GoodsType::Capybara;
        rack->dataRack->indexGoods = 1;
        rack->dataRack->quantityMax = 1;
        rack->dataRack->quantityCurrent = 1;
        rack->SpawnGoods(happiness, droppings);
        pet = rack->listGoodsObj[0]->GetComponent<NPC_Pet>();
    }
    // Plain pointers into the world given to the constructor, which has to outlive the cage; the
    // tests declare it first.
    Shelves* fixture;
    Rack* rack;
    NPC_Pet* pet;
};

// The seconds are played time, which the factor turns into game time: 24 s at factor 5 are 120
// game seconds, or 2 game hours.
struct NeedsCase {
    const char* name;
    bool storeOpen;
    bool tutorial;
    float factor;
    int happiness, droppings;
    bool hungry, caress, eat; // set after the restore
    double seconds;
    bool hungryAfter;
    int happinessAfter, droppingsAfter;
};

// Factor 5: 2 game hours are 24 s, 6 are 72 s, 7 are 84 s; factor 10 halves them.
const NeedsCase kNeeds[] = {
    {"a restored pet is not hungry yet at 71.5 s", false, false, 5, 80, 0, false, false, false, 71.5, false, 80, 0},
    {"it turns hungry at 72 s, at no cost yet", false, false, 5, 80, 0, false, false, false, 72.5, true, 80, 0},
    {"twice as fast under the speed boost", false, false, 10, 80, 0, false, false, false, 36.5, true, 80, 0},
    {"no need grows while the store is open", true, false, 5, 80, 0, true, true, true, 200, true, 80, 0},
    {"in the tutorial a fed pet stays fed", false, true, 5, 80, 0, false, false, false, 200, false, 80, 0},
    {"in the tutorial hunger still costs 5 per 2 h", false, true, 5, 80, 0, true, false, false, 50, true, 70, 0},
    {"hunger and the stroke wish both cost", false, false, 5, 80, 0, true, true, false, 90, true, 60, 0},
    {"hunger costs twice as often at factor 10", false, false, 10, 80, 0, true, false, false, 25, true, 70, 0},
    {"a meal leaves droppings 2 h later, -5", false, false, 5, 80, 1, false, false, true, 24.5, false, 75, 2},
    {"no fourth droppings, still -5", false, false, 5, 80, 3, false, false, true, 24.5, false, 75, 3},
    {"happiness stops at 0", false, false, 5, 3, 0, true, true, false, 90, true, 0, 0},
    {"stored values out of range are clamped", false, false, 5, 150, 7, false, false, false, 0, false, 100, 3},
};

// Each hungry 2-hour mark costs 5. At factor 5 the marks fall at 24 s and 48 s, so 50 s take 80 to
// 70; at factor 10 they fall at 12 s and 24 s, so 25 s cost the same. In the 90 s row hunger takes
// 15 at three marks and the stroke wish the other 5, leaving 60.
TEST(Pets, NeedsAdvanceInGameTimeWhileTheStoreIsClosed) {
    for (const NeedsCase& c : kNeeds) {
        SCOPED_TRACE(c.name);
        PlayerWorld w({.tutorialComplete = !c.tutorial});
        // Set before the cage is built, so the pet sees the right store state from its first
        // frame.
        w.gc->statusStore = c.storeOpen ? 1 : 0;
        PetCage cage(w, c.happiness, c.droppings, c.factor);
        NPC_Pet* pet = cage.pet;
        // The warning must match the clamping both ways: 150 and 7 have to be reported, and every
        // row with values in range has to stay silent.
        bool clamped = c.happiness != std::clamp(c.happiness, 0, 100) || c.droppings != std::clamp(c.droppings, 0, 3);
        EXPECT_EQ(Warned(w, "NPC_Pet"), clamped);
        pet->isHungry = c.hungry;
        pet->isCaress = c.caress;
        pet->isEat = c.eat;
        w.h.Seconds(c.seconds);
        EXPECT_EQ(pet->isHungry, c.hungryAfter);
        EXPECT_EQ(pet->idPetHappiness, c.happinessAfter);
        EXPECT_EQ(cage.rack->dataRack->idPetHappiness, c.happinessAfter) << "mirrored into the rack's record";
        EXPECT_EQ(pet->quantityExcrement, c.droppingsAfter);
        EXPECT_EQ(cage.rack->dataRack->quantityExcrement, c.droppingsAfter);
        EXPECT_EQ(ShownDroppings(pet), c.droppingsAfter) << "every counted droppings can be seen and wiped";
    }
}

// The call asks whether a multiple of the given hours lies after the old time and up to and
// including the new one. Landing exactly on a mark counts, and leaving it again does not, so no
// mark is charged twice. A clock that stands still on a mark, or at 0, crosses nothing.
TEST(Pets, AClockThatDidNotMoveCrossedNothing) {
    const double h2 = 2.0 * NPC_Pet::kGameSecondsPerHour;
    EXPECT_FALSE(NPC_Pet::SetTimeDayForPet(0.0, 0.0, 2.0));
    EXPECT_FALSE(NPC_Pet::SetTimeDayForPet(h2, h2, 2.0));
    EXPECT_TRUE(NPC_Pet::SetTimeDayForPet(h2 - 1.0, h2, 2.0));
    EXPECT_FALSE(NPC_Pet::SetTimeDayForPet(h2, h2 + 1.0, 2.0));
    // Days of play in game seconds still add a frame's few seconds.
    const double late = 400.0 * 24.0 * NPC_Pet::kGameSecondsPerHour;
    EXPECT_TRUE(NPC_Pet::SetTimeDayForPet(late - 2.0, late + 3.0, 2.0));
}

TEST(Pets, ACustomerTakingAPetMidWalkLeavesItStandingAndTheCageClean) {
    PlayerWorld w;
    PetCage cage(w, 80, 2);
    NPC_Pet* pet = cage.pet;
    // The first walk is over by 2.1 s, so at 0.9 s the pet is still on its way.
    w.h.Seconds(0.9);
    ASSERT_TRUE(pet->isWalking());
    const Vector3 at = pet->transform()->localPosition();
    // What a customer does when it takes the pet from its slot.
    pet->DestroyExcrement();
    // The rack is let go only after the droppings are destroyed, since the count in its record has
    // to fall to 0 as well. From here on the pet has no cage to pace in and must stay where it
    // was.
    pet->rack = nullptr;
    w.h.Seconds(2.0);
    EXPECT_EQ(pet->transform()->localPosition(), at);
    EXPECT_TRUE(pet->listExcrement.empty());
    EXPECT_EQ(cage.rack->dataRack->quantityExcrement, 0);
    EXPECT_EQ(engine::FindObjectsOfType<Excrement>(false).size(), 0u) << "its droppings left with it";
}

TEST(Pets, APetPacesToOneEndSitsThenWalksToTheOther) {
    PlayerWorld w;
    PetCage cage(w);
    NPC_Pet* pet = cage.pet;
    // By now the first walk has reached the left end and the pet sits. The wait below is built
    // from the sitting time read at this moment, plus 2.2 s for the walk across to the right end.
    w.h.Seconds(2.1);
    EXPECT_TRUE(pet->isSit);
    EXPECT_NEAR(pet->transform()->localPosition().z, pet->moveLeft, 1e-4f);
    w.h.Seconds(pet->timeSit + 2.2);
    EXPECT_NEAR(pet->transform()->localPosition().z, pet->moveRight, 1e-4f);
    EXPECT_GE(pet->timeSit, 0.0f);
}

TEST(Pets, APetFromABoxStartsWithNoDroppingsEvenIfItsObjectHadSome) {
    PlayerWorld w;
    PetCage cage(w, 80, 2);
    NPC_Pet* pet = cage.pet;
    std::vector<GameObject*> old;
    for (auto& r : pet->listExcrement) old.push_back(r.Get());
    // Sold and scanned, then the pooled object comes back in a box and lands in the cage.
    pet->ReseDataPet();
    // Entering from a box differs from a restore: the pet arrives hungry, while a restored one
    // starts out fed. Its counter, its list and the rack's record must all begin at zero
    // droppings.
    pet->EnterCage(cage.rack, 50);
    EXPECT_EQ(pet->quantityExcrement, 0);
    EXPECT_TRUE(pet->listExcrement.empty());
    EXPECT_EQ(cage.rack->dataRack->quantityExcrement, 0);
    EXPECT_TRUE(pet->isHungry);
}

TEST(Pets, WithoutPooledDroppingsTheMealIsStillPaidAndSaidInTheLog) {
    PlayerWorld w;
    PetCage cage(w, 80, 0);
    // Emptied only after the cage is built, because the cage's setup takes the first template from
    // this list.
    w.pool->listExcrement.clear();
    cage.pet->isEat = true;
    // Just past the 2 game hours after a meal, so the cost of 5 is due. The counter must stay at
    // 0, or it would claim droppings that nobody can see or wipe.
    w.h.Seconds(24.5);
    EXPECT_EQ(cage.pet->idPetHappiness, 75);
    EXPECT_EQ(cage.pet->quantityExcrement, 0);
    EXPECT_TRUE(Warned(w, "no pooled droppings"));
}

// The feeding close-up, started from the HUD's button with the pet in the aim.
TEST(Pets, FeedingCutsToTheCageCloseUpUntilItsClipEnds) {
    PlayerWorld w;
    PetCage cage(w, 50);
    GameObject* mainCam = engine::GameObject::FindWithTag(engine::Tags::kMainCamera);
    ASSERT_NE(mainCam, nullptr);
    // The close-up switches this camera off and on again, so the controller has to be given the
    // world's main camera.
    w.gc->camMain = mainCam->GetComponent<engine::Camera>();
    NPC_Pet* pet = cage.pet;
    pet->isHungry = true;
    engine::Vector3 d = pet->transform()->position() - w.aim->transform()->position();
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // Pitch is positive downwards and yaw is 0 along +z. A pet 1 below and 1 ahead gives a pitch
    // of 45 and a yaw of 0.
    w.Look(std::atan2(-d.y, flat) * engine::Mathf::Rad2Deg, std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg);
    // The aim needs a frame to find the pet; the button then acts on what was hit.
    w.h.Frames(1);
    ASSERT_EQ(w.player->petHit.Get(), pet);
    ASSERT_TRUE(UiTest::Click(kEat));

    HandUpdate* hand = cage.rack->handUpdate.Get();
    EXPECT_TRUE(hand->gameObject()->activeSelf());
    EXPECT_TRUE(w.gc->isLockPlayer);
    EXPECT_FALSE(w.hud->interactBtn->activeSelf());
    EXPECT_FALSE(mainCam->activeSelf());
    // With the main camera's object off, the close-up's camera has to be the one the engine
    // reports as main.
    EXPECT_EQ(engine::Camera::main(), hand->listCam[0]->GetComponent<engine::Camera>());
    // The 20 points, 50 to 70, are given at the tap and not at the end of the clip.
    EXPECT_EQ(pet->idPetHappiness, 70);
    EXPECT_TRUE(pet->isEat);
    EXPECT_TRUE(cage.rack->foods->activeSelf());

    // The joystick moves nothing meanwhile.
    const Vector3 before = w.player->transform()->position();
    w.player->RunAxis = engine::Vector2(0.0f, 1.0f);
    w.h.Seconds(1.0);
    EXPECT_EQ(w.player->transform()->position(), before);
    // Released before the lock ends, or the player would walk off as soon as the close-up lets go.
    w.player->RunAxis = engine::Vector2(0.0f);

    w.h.Seconds(1.2); // past the 2 s clip's end event
    EXPECT_FALSE(w.gc->isLockPlayer);
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_TRUE(mainCam->activeSelf());
    EXPECT_TRUE(w.hud->interactBtn->activeSelf());
    // No warning means the clip's own end event closed the close-up, not the timed fallback.
    EXPECT_FALSE(Warned(w, "HandUpdate"));
    // 1.0 + 1.2 + 8.0 s is 10.2 s since the tap, just past the bowl's 10 s.
    w.h.Seconds(8.0);
    EXPECT_FALSE(cage.rack->foods->activeSelf()) << "the bowl shows for 10 s";
}

// The wiping close-up: the droppings count at once, the object goes at the clip's end; a clip
// whose end event never comes lets go after its length and 2 s, and says so.
TEST(Pets, WipingRemovesTheDroppingsAtTheClipsEndOrAfterItsGraceWithoutOne) {
    for (bool endEvent : {true, false}) {
        SCOPED_TRACE(endEvent ? "with end events" : "no end events");
        PlayerWorld w;
        PetCage cage(w, 50, 1);
        HandUpdate* hand = cage.rack->handUpdateWipeShit.Get();
        // Without a controller no clip plays and no end event can arrive, which leaves only the
        // timed release.
        if (!endEvent) hand->m_Anim->SetController(nullptr);
        GameObject* dropping = cage.pet->listExcrement.front().Get();
        // The target is set by hand in place of aiming at it; action 2 is the wipe.
        w.player->excrementHit = dropping;
        w.player->InteractPet(2);
        EXPECT_EQ(cage.pet->quantityExcrement, 0);
        EXPECT_EQ(cage.pet->idPetHappiness, 60);
        EXPECT_TRUE(w.gc->isLockPlayer);
        // 1.9 s is short of both endings, the 2.5 s clip and the 2 s wait without one. The 0.8 s
        // below bring it to 2.7 s, past both, so the same checks serve either run.
        w.h.Seconds(1.9);
        EXPECT_TRUE(dropping->activeSelf()) << "still being wiped";
        EXPECT_TRUE(w.gc->isLockPlayer);
        // The clip is 2.5 s; without its events the close-up waits its length (none) and 2 s.
        w.h.Seconds(0.8);
        EXPECT_FALSE(dropping->activeSelf());
        EXPECT_FALSE(w.gc->isLockPlayer);
        EXPECT_TRUE(cage.pet->listExcrement.empty());
        EXPECT_EQ(Warned(w, "raised no end event"), !endEvent);
    }
}

} // namespace
} // namespace player_test

namespace gametest {
namespace {

using namespace Tovanix;

// Gives the first capybara in rack order, or null when there is none. Racks without a record or
// goods are skipped, and so is an empty first slot. The pointer is good only until a restart,
// which builds the pets anew.
NPC_Pet* StarterCapybara() {
    for (auto& ref : GameController::ins->listRack) {
        Rack* r = ref.Get();
        if (!r || !r->dataRack || r->dataRack->goodsType != GoodsType::Capybara || r->listGoodsObj.empty()) continue;
        if (engine::GameObject* go = r->listGoodsObj[0].Get()) return go->GetComponent<NPC_Pet>();
    }
    return nullptr;
}

using engine::GameObject;

// Uses the real store and not the small test world, because saving and loading are what is tested.
class PetsInStore : public RealStoreTest {};

TEST_F(PetsInStore, TwoDroppingsAndTheHappinessTheyCostComeBackAfterARestart) {
    Start();
    NPC_Pet* pet = StarterCapybara();
    ASSERT_NE(pet, nullptr);
    const int happiness = pet->idPetHappiness;
    // Each pass is a meal and the 2 game hours after it: one more droppings and 5 happiness lost.
    // Both passes and the wait for the save take 52 s, under the 72 s after which a fed pet turns
    // hungry, so hunger can't disturb the expected loss of 10.
    for (int meal = 0; meal < 2; ++meal) {
        pet->isEat = true;
        h.Seconds(24.5);
    }
    ASSERT_EQ(pet->quantityExcrement, 2);
    h.Seconds(3.0); // the fixtures' re-save
    Restart();
    // The old pointer belonged to the store before the restart, so the pet has to be looked up
    // again.
    pet = StarterCapybara();
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->quantityExcrement, 2);
    EXPECT_EQ(pet->idPetHappiness, happiness - 10);
    ASSERT_EQ(pet->listExcrement.size(), 2u);
    for (auto& r : pet->listExcrement) {
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->activeInHierarchy());
        // Being visible is not enough: each restored droppings must also belong to the new pet
        // object.
        EXPECT_EQ(r->GetComponent<Excrement>()->pet.Get(), pet);
    }
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
} // namespace gametest
