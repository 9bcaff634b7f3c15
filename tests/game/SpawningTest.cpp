// World spawning and the registries of the floor: template lookups, unpacked fixtures, disposal
// of empty boxes, the goods on offer, garbage points, outdoor culling, cash, effects, emojis.
#include "tests/game/BoxTestSupport.h"

#include "engine/Billboard.h"
#include "game/ui/VFX.h"
#include "game/world/Garbage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace boxtest {
namespace {

// Drives the game controller's spawning calls against a small loaded store and checks the result
// in two places: the live registries (boxes, fixtures, racks, cash, garbage) and the saved data.
// Each test first calls LoadAndStart, so stored saves and scene options have to be set before that
// call to take effect. Things that need time, such as landing goods, sliding cash or expiring
// effects, are checked only after the harness has advanced the clock. Failures are read from the
// captured error and warning lists, which a test clears when it wants to see only the next call's
// messages.
class Spawning : public ::testing::Test, public BoxStore {
protected:
    // Empties `box` onto `rack` unit by unit (as far as the rack takes them) and lets them land.
    int Unload(Box* box, Rack* rack, int units) {
        // A refused Place is not counted, so the result can be lower than `units`; callers that
        // depend on a full unload assert the count.
        int moved = 0;
        for (int i = 0; i < units; ++i) moved += box->Place(rack) ? 1 : 0;
        h.Seconds(1.0);
        return moved;
    }
    // Returns the first match by name, while the lookups under test return the last match by type.
    // The two agree only as long as a type has a single template.
    static int IndexOfTemplate(const PoolingObj::Templates& list, const std::string& name) {
        for (int i = 0; i < int(list.size()); ++i)
            if (list[std::size_t(i)]->name() == name) return i;
        return -1;
    }
};

// --- template lookups -----------------------------------------------------------------------

TEST_F(Spawning, LookupsFindTheLastTemplateOfAType) {
    LoadAndStart();
    EXPECT_EQ(GameController::IdSpawnBox(GoodsType::Bone), IndexOfTemplate(pool().listBoxPref, "Box_Bone"));
    EXPECT_EQ(GameController::IdSpawnGoods(GoodsType::Bone), IndexOfTemplate(pool().listGoods, "Goods_Bone"));
    // Index 0 is a real template here, so 0 can't double as the answer for a missing one.
    EXPECT_EQ(GameController::IdSpawnBox(GoodsType::SingleDryRack), 0);

    // A second template of the type: the later one serves.
    pool().listGoods.push_back(pool().listGoods[std::size_t(GameController::IdSpawnGoods(GoodsType::Bone))]);
    // The copy was appended, so with n templates before the push the lookup must now answer n, the
    // new last index.
    EXPECT_EQ(GameController::IdSpawnGoods(GoodsType::Bone), int(pool().listGoods.size()) - 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Spawning, TypeWithoutTemplateIsAnErrorNotTemplateZero) {
    LoadAndStart();
    EXPECT_EQ(GameController::IdSpawnBox(GoodsType::Husky), GameController::kNoTemplate);
    EXPECT_TRUE(Logged(errors, "no box template for goods type 40"));
    EXPECT_EQ(GameController::IdSpawnGoods(GoodsType::Tuna_Pate), GameController::kNoTemplate);
    EXPECT_TRUE(Logged(errors, "no goods template for goods type 19"));

    // A delivery of such a type brings nothing rather than a box of template 0.
    errors.clear();
    // The failed lookup's result is passed straight on, as a delivery would do it, so SpawnBox has
    // to cope with kNoTemplate itself.
    gc().SpawnBox(GameController::IdSpawnBox(GoodsType::Husky), 0);
    EXPECT_TRUE(gc().listBox.empty());
    EXPECT_TRUE(data().dataControllerBox.dataBoxes.empty());
    // A delivery that brings nothing must not use up an index either, since the counter numbers
    // the boxes that follow.
    EXPECT_EQ(data().dataControllerBox.sumIndexBox, 0);
    EXPECT_FALSE(errors.empty());
}

// Each request names a template the pool does not have: logged, nothing placed, no crash.
TEST_F(Spawning, RequestsThePoolCannotServeAreLoggedAndChangeNothing) {
    LoadAndStart();
    struct Case { const char* what; std::function<void()> call; };
    // The calls are wrapped in lambdas so that each runs only after the errors of the one before
    // are cleared. The pet emoji case empties its template list first, which makes any happiness
    // value unservable.
    const Case cases[] = {
        {"box", [] { gc().SpawnBox(99, 0); }},
        {"fixture", [] { gc().SpawnShelves(99); }},
        {"cash", [] { gc().SpawnMoney(99); }},
        {"effect", [] { gc().SpawnVfx(-1, 0.0f, 0.0f, 0.0f); }},
        {"pet emoji", [] { gc().listEmojiPet.clear(); gc().SpawnEmojiPet(10, 0.0f, 0.0f, 0.0f); }},
        {"customer emoji", [] { gc().SpawnEmojiNpc(7, 0.0f, 0.0f, 0.0f); }},
    };
    for (const Case& c : cases) {
        errors.clear();
        c.call();
        // One frame runs after the call so that trouble surfacing only at the next update shows up
        // under the case that caused it.
        h.Frames(1);
        EXPECT_FALSE(errors.empty()) << c.what;
    }
    EXPECT_TRUE(gc().listBox.empty());
    EXPECT_TRUE(gc().listMoney.empty());
    // A successful SpawnShelves puts the fixture in the player's hands, so an empty hand and an
    // untouched counter show that nothing was half done.
    EXPECT_FALSE(player().shelvesHold);
    EXPECT_EQ(data().dataControlerShelves.sumIndexShelves, 0);
}

// --- fixtures from boxes --------------------------------------------------------------------

TEST_F(Spawning, UnpackedFixturesAreCarriedAndRecordedWithConsecutiveIndexes) {
    DataControlerShelves stored;
    stored.sumIndexShelves = 5; // fixtures were sold before: indexes go on from the counter
    engine::PlayerPrefs::SetString("SaveDataShelves", engine::JsonUtility::ToJson(stored, true));
    LoadAndStart();
    // A yaw of 30 makes the expected fixture yaw 30 - 90 = -60, which is 300 once wrapped.
    player().transform()->SetEulerAngles({0.0f, 30.0f, 0.0f});

    gc().SpawnShelves(kDryFixture);
    Shelves* first = player().shelvesHold.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dataShelves->index, 6);
    EXPECT_EQ(first->dataShelves->indexShelves, kDryFixture);
    EXPECT_TRUE(first->collider()->isTrigger()) << "carried fixtures are triggers";
    // Adding 360 before the remainder makes both readings of the same angle agree: -60 + 360 =
    // 300, and 300 + 360 = 660, which leaves 300.
    EXPECT_NEAR(std::fmod(first->transform()->eulerAngles().y + 360.0f, 360.0f), 300.0f, 0.01f)
        << "faces the player: yaw - 90";
    EXPECT_EQ(first->dataPriceMarket, gc().dataPriceGoods->Find(GoodsType::SingleDryRack));
    EXPECT_TRUE(gc().listShelves.empty()) << "it joins the registry only when put down";

    // The second fixture takes over the hold while the first is still unplaced. The first stays
    // alive and recorded, and its pointer is used again below.
    gc().SpawnShelves(kCageFixture);
    Shelves* second = player().shelvesHold.Get();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->dataShelves->index, 7);
    EXPECT_EQ(data().dataControlerShelves.sumIndexShelves, 7);

    // Saved at once, both with their final indexes, each with its own racks.
    auto saved = StoredShelves();
    ASSERT_EQ(saved.dataShelves.size(), 2u);
    EXPECT_EQ(saved.sumIndexShelves, 7);
    EXPECT_EQ(saved.dataShelves[0]->index, 6);
    EXPECT_EQ(saved.dataShelves[1]->index, 7);
    EXPECT_EQ(saved.dataShelves[0]->dataRacks.size(), 2u);
    EXPECT_EQ(saved.dataShelves[1]->dataRacks.size(), 2u);
    // Racks are registered as soon as the fixture is unpacked, unlike the fixture itself. Two
    // racks each give four entries in spawn order, so entry 0 is the first fixture's first rack
    // and entry 3 the second fixture's second.
    ASSERT_EQ(gc().listRack.size(), 4u);
    EXPECT_EQ(gc().listRack[0].Get(), first->listRack[0].Get());
    EXPECT_EQ(gc().listRack[3].Get(), second->listRack[1].Get());
    // The rack records must be separate objects; if they were shared, goods put on one fixture
    // would also be recorded on the other.
    EXPECT_NE(first->listRack[0]->dataRack.get(), second->listRack[0]->dataRack.get());
}

TEST_F(Spawning, FixturesLeaveAndRejoinTheAimLayer) {
    LoadAndStart();
    Shelves* a = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    Shelves* b = PlaceFixture(kFridgeFixture, {4.0f, 0.0f, 2.0f});
    // Despite the method's name, it is the fixtures' own objects that change layer here, not their
    // racks.
    gc().EnableRackInShelves(false);
    EXPECT_EQ(a->gameObject()->layer(), engine::Layers::kIgnoreRaycast);
    EXPECT_EQ(b->gameObject()->layer(), engine::Layers::kIgnoreRaycast);
    EXPECT_EQ(a->listRack[0]->gameObject()->layer(), engine::Layers::kDefault) << "racks stay aimable";
    // Restoring the layer also prepares the last check: the pickup can only be seen to change it
    // if the fixtures are aimable beforehand.
    gc().EnableRackInShelves(true);
    EXPECT_EQ(a->gameObject()->layer(), engine::Layers::NameToLayer("Shootable"));
    EXPECT_EQ(b->gameObject()->layer(), engine::Layers::NameToLayer("Shootable"));

    // Picking up a box takes them off the aim.
    Spawn(GoodsType::Bone)->PickUp(&player());
    EXPECT_EQ(a->gameObject()->layer(), engine::Layers::kIgnoreRaycast);
}

TEST_F(Spawning, ChangeColorGivesEveryRendererTheMaterial) {
    LoadAndStart();
    Shelves* a = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    engine::Material red;
    red.color = {1.0f, 0.0f, 0.0f, 1.0f};
    GameController::ChangeColor(a->listMeshRenderer, {red});
    EXPECT_EQ(a->listMeshRenderer[0]->material.color, red.color);
    GameController::ChangeColor(a->listMeshRenderer, {}); // nothing to give: nothing changes
    EXPECT_EQ(a->listMeshRenderer[0]->material.color, red.color);
}

// --- registries -----------------------------------------------------------------------------

TEST_F(Spawning, DisposalRemovesOnlyEmptiedGoodsBoxes) {
    LoadAndStart();
    Shelves* dry = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    Box* half = SpawnOpen(GoodsType::Bone);
    // Boxes are numbered as they spawn: half 1, empty 2, fixture 3, freezer 4, carried 5. The
    // saved indexes checked at the end rely on this order.
    ASSERT_EQ(Unload(half, RackOf(dry, 1), 2), 2);
    Box* empty = SpawnOpen(GoodsType::Fish);
    ASSERT_EQ(Unload(empty, RackOf(dry, 0), 4), 4);
    Box* fixture = Spawn(GoodsType::SingleDryRack);
    Box* freezer = Spawn(GoodsType::Freeze);
    freezer->dataBox->quantityCurrent = freezer->dataBox->quantityMax; // a freezer box counts as empty
    Box* carried = SpawnOpen(GoodsType::Fish);
    ASSERT_EQ(Unload(carried, RackOf(PlaceFixture(kDryFixture, {4.0f, 0.0f, 2.0f}), 0), 4), 4);
    carried->PickUp(&player());
    // Read before the disposal, which resets the index of the pooled box to 0.
    int emptyIndex = empty->dataBox->index;

    gc().DestroyBox();

    ASSERT_EQ(gc().listBox.size(), 4u);
    EXPECT_EQ(gc().listBox[0].Get(), half);
    EXPECT_EQ(gc().listBox[1].Get(), fixture);
    EXPECT_EQ(gc().listBox[2].Get(), freezer);
    EXPECT_EQ(gc().listBox[3].Get(), carried) << "the box in the hand stays";
    // The box is deactivated rather than destroyed, which is why the pointer can still be read
    // after the disposal.
    EXPECT_FALSE(empty->gameObject()->activeSelf()) << "back in the pool";
    EXPECT_EQ(empty->dataBox->index, 0);
    EXPECT_TRUE(half->gameObject()->activeSelf());

    auto stored = StoredBoxes();
    ASSERT_EQ(stored.dataBoxes.size(), 4u);
    std::vector<int> indexes;
    for (auto& b : stored.dataBoxes) indexes.push_back(b->index);
    // Only index 2 is gone. The survivors keep their numbers instead of closing the gap, so a
    // stored index goes on naming the same box.
    EXPECT_EQ(indexes, (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(StoredBox(emptyIndex), nullptr);
    EXPECT_EQ(stored.dataBoxes[0]->quantityCurrent, 2);
}

TEST_F(Spawning, AvailableGoodsAreTheRackTypesInRackOrderEachOnce) {
    LoadAndStart();
    EXPECT_TRUE(gc().ListAvailableGoods().empty());
    Shelves* a = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    Shelves* b = PlaceFixture(kDryFixture, {4.0f, 0.0f, 2.0f});
    // Fish goes on the first rack of both fixtures and Bone between them in rack order. The second
    // Fish must add nothing, which leaves Fish, Bone.
    Unload(SpawnOpen(GoodsType::Fish), RackOf(a, 0), 1);
    Unload(SpawnOpen(GoodsType::Bone), RackOf(a, 1), 1);
    Unload(SpawnOpen(GoodsType::Fish), RackOf(b, 0), 1);
    EXPECT_EQ(gc().ListAvailableGoods(), (std::vector<GoodsType>{GoodsType::Fish, GoodsType::Bone}));
}

TEST_F(Spawning, AdBoxesAreOfferedWhileFewerThanTwoLie) {
    LoadAndStart();
    EXPECT_TRUE(gc().CheckShowBoxRW());
    Spawn(GoodsType::Fish, 1);
    // Only boxes spawned with 1 count towards the limit. After this one there are two boxes on the
    // floor but one ad box, so the offer stands; the next ad box makes two and ends it.
    Spawn(GoodsType::Bone, 0);
    EXPECT_TRUE(gc().CheckShowBoxRW());
    Spawn(GoodsType::Bone, 1);
    EXPECT_FALSE(gc().CheckShowBoxRW());
}

// --- garbage --------------------------------------------------------------------------------

engine::GameObject* PileTemplate() {
    // Builds a pile for the pool's garbage list. The tests add it through Options().extra, set
    // before loading, so that the pool can already serve it when the first draw is made.
    auto* pile = engine::GameObject::CreateTemplate("Pile");
    pile->AddComponent<Garbage>();
    pile->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    return pile;
}

TEST_F(Spawning, GarbageDrawsGiveUpWithOneLineWhenNoFloorIsFound) {
    // With a pile template in the pool but no floor under it, the missing ground is what makes the
    // draws fail, not a missing template.
    Options().withFloor = false;
    Options().extra = [](engine::Scene&) {
        engine::GameObject::Find("Pool")->GetComponent<PoolingObj>()->listGarbage.emplace_back(PileTemplate());
    };
    LoadAndStart();
    int cap = gc().numberNPCMax;
    gc().CheckSpawnGarbage();
    EXPECT_TRUE(gc().listGarbage.empty());
    // The customer cap is lowered only for a pile that really lies on the floor, so a failed draw
    // has to leave it alone.
    EXPECT_EQ(gc().numberNPCMax, cap);
    // Exactly one warning is expected for the whole call, however many points were tried before
    // giving up.
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.find("garbage") != std::string::npos; }),
              1);
}

// Half the drawing area is covered by a counter top: a cast that hits it is a miss, so every pile
// lies on the open floor.
TEST_F(Spawning, GarbageLandsOnlyWhereTheCastMeetsTheGround) {
    Options().extra = [](engine::Scene&) {
        engine::GameObject::Find("Pool")->GetComponent<PoolingObj>()->listGarbage.emplace_back(PileTemplate());
        auto* top = engine::GameObject::Create("CounterTop");
        // With its size of 0.2 by 10, the slab fills y from 0.4 to 0.6 and z from -4.75 to 5.25,
        // well above the ground that the piles rest on.
        top->transform()->SetPosition({-1.5f, 0.5f, 0.25f});
        top->AddComponent<engine::BoxCollider>()->SetSize({4.5f, 0.2f, 10.0f}); // x from -3.75 to 0.75
    };
    LoadAndStart();
    for (int i = 0; i < 5; ++i) gc().CheckSpawnGarbage();
    ASSERT_EQ(gc().listGarbage.size(), 5u);
    for (auto& pile : gc().listGarbage) {
        EXPECT_GT(pile->transform()->position().x, 0.75f);
        EXPECT_FLOAT_EQ(pile->transform()->position().y, -0.1f);
    }
    EXPECT_EQ(gc().numberNPCMax, 0) << "every pile took a customer from the cap";
}

// --- outdoor scenery ------------------------------------------------------------------------

TEST_F(Spawning, OutdoorSceneryIsHiddenWhileThePlayerIsInside) {
    LoadAndStart();
    auto* tree = engine::GameObject::Create("Tree");
    // The tree is registered by hand, because culling goes by this list.
    gc().lisObjInMap.emplace_back(tree);
    struct Case { engine::Vector3 at; bool shown; };
    // Either axis alone is enough to count as outside, and the edge belongs to the outside: x = -4
    // shows the tree, while -3.9 on both axes hides it. Large positive coordinates such as 6 and 8
    // are still inside.
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, false},   {{-5.0f, 1.0f, 0.0f}, true}, {{0.0f, 1.0f, -5.0f}, true},
        {{-4.0f, 1.0f, 0.0f}, true},   {{-3.9f, 1.0f, -3.9f}, false}, {{6.0f, 1.0f, 8.0f}, false},
    };
    for (const Case& c : cases) {
        player().transform()->SetPosition(c.at);
        // Time has to pass after the move so that the controller has looked at the new position
        // before the tree is checked.
        h.Seconds(0.55);
        EXPECT_EQ(tree->activeSelf(), c.shown) << c.at.x << ", " << c.at.z;
    }
}

// --- cash, effects, emojis ------------------------------------------------------------------

TEST_F(Spawning, CashSlidesOntoTheCounterAndIsSweptBackToThePool) {
    LoadAndStart();
    gc().SpawnMoney(0);
    gc().SpawnMoney(7);
    ASSERT_EQ(gc().listMoney.size(), 2u);
    // The raw pointers are taken now because ResetMoney empties the list while the objects are
    // still needed for the checks.
    engine::GameObject* coin = gc().listMoney[0].Get();
    engine::GameObject* note = gc().listMoney[1].Get();
    // Pitched 90 the coin's face points down, whatever its yaw; a note keeps it level.
    EXPECT_NEAR(coin->transform()->forward().y, -1.0f, 1e-4f) << "a coin lies flat";
    EXPECT_NEAR(note->transform()->forward().y, 0.0f, 1e-4f);
    EXPECT_EQ(coin->transform()->parent(), gc().transform());
    engine::Vector3 start = CheckOut::ins->pointStartMoney->transform()->position();
    EXPECT_NEAR(glm::length(coin->transform()->position() - start), 0.0f, 1e-4f) << "appears at the start point";
    h.Seconds(0.4);
    engine::Vector3 end = CheckOut::ins->pointEndMoney->transform()->position();
    for (auto* cash : {coin, note}) {
        engine::Vector3 p = cash->transform()->position();
        EXPECT_NEAR(p.y, start.y, 1e-4f) << "keeps its height";
        // The landing point is spread by up to 0.2 below the end point on x and z, so a range is
        // checked instead of one position. The height comes from the start point, not the end
        // point.
        EXPECT_LE(p.x, end.x + 1e-4f);
        EXPECT_GE(p.x, end.x - 0.2f - 1e-4f);
        EXPECT_LE(p.z, end.z + 1e-4f);
        EXPECT_GE(p.z, end.z - 0.2f - 1e-4f);
    }

    gc().ResetMoney(1.0f, 1.0f, 1.0f);
    // The registry is emptied at once, ahead of the slide. The objects themselves go back to the
    // pool only when they arrive, within the quarter second waited below.
    EXPECT_TRUE(gc().listMoney.empty());
    EXPECT_TRUE(coin->activeSelf()) << "still on its way";
    h.Seconds(0.25);
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_FALSE(note->activeSelf());
}

TEST_F(Spawning, EffectHidesItselfFourSecondsAfterEachUse) {
    LoadAndStart();
    gc().SpawnVfx(0, 1.0f, 0.0f, 1.0f);
    engine::GameObject* fx = nullptr;
    for (auto* v : engine::FindObjectsOfType<VFX>()) fx = v->gameObject();
    ASSERT_NE(fx, nullptr);
    // The effect was asked for at height 0 and is lifted by 0.2.
    EXPECT_FLOAT_EQ(fx->transform()->position().y, 0.2f);
    // 3.9 seconds and then 0.2 more bracket the four-second life: still visible at 3.9, hidden at
    // 4.1.
    h.Seconds(3.9);
    EXPECT_TRUE(fx->activeSelf());
    h.Seconds(0.2);
    EXPECT_FALSE(fx->activeSelf());

    // Hidden early and used again: the old wait must not cut the new use short.
    gc().SpawnVfx(0, 1.0f, 0.0f, 1.0f);
    // Hidden and reused at 2 seconds, the effect would be cut off 2 seconds into its new use if
    // the old wait survived. It must still show at 3.0 and be gone at 4.2, which proves that the
    // wait was restarted.
    h.Seconds(2.0);
    fx->SetActive(false);
    gc().SpawnVfx(0, 2.0f, 0.0f, 2.0f);
    ASSERT_TRUE(fx->activeSelf()) << "the pool hands out the same effect";
    h.Seconds(3.0);
    EXPECT_TRUE(fx->activeSelf());
    h.Seconds(1.2);
    EXPECT_FALSE(fx->activeSelf());
}

TEST_F(Spawning, EmojisShowTheMoodAndAreGoneAfterThreeSeconds) {
    LoadAndStart();
    // Lists the emojis on show by object name. Hidden ones are not found, so an empty list means
    // that all of them have expired.
    auto emojis = [] {
        std::vector<std::string> names;
        for (auto* b : engine::FindObjectsOfType<engine::Billboard>()) names.push_back(b->gameObject()->name());
        return names;
    };
    // 69 and 70 sit on either side of the mood limit: 69 is still sad, 70 is already content.
    gc().SpawnEmojiPet(69, 0.0f, 2.0f, 0.0f);
    EXPECT_EQ(emojis(), (std::vector<std::string>{"EmojiSad(Clone)"}));
    h.Seconds(3.1);
    EXPECT_TRUE(emojis().empty());

    // A content pet shows one of two emojis, so several are spawned. The check accepts either name
    // and does not demand that both turn up.
    for (int i = 0; i < 8; ++i) gc().SpawnEmojiPet(70, 0.0f, 2.0f, 0.0f);
    for (const std::string& n : emojis()) EXPECT_TRUE(n == "EmojiHappy(Clone)" || n == "EmojiLove(Clone)") << n;
    // The pet emojis must be gone first, because the next check compares the complete list with a
    // single customer emoji.
    h.Seconds(3.1);
    gc().SpawnEmojiNpc(2, 0.0f, 2.0f, 0.0f);
    EXPECT_EQ(emojis(), (std::vector<std::string>{"EmojiLove(Clone)"}));
}

} // namespace
} // namespace boxtest
