// Saving the floor: the boxes' 3-s and the fixtures' 2-s re-saves write each list at most once a
// frame and nothing for a record that has not changed, a change reaches the disk within its
// interval, a loaded world is not written back, and a kill while a unit goes from a box to a rack
// keeps box and rack in step. (BoxListSaveTest has the box list's first coalescing case.)
#include "tests/game/BoxTestSupport.h"
#include "tests/game/KillSupport.h"

#include "engine/JsonRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace boxtest {
namespace {

using engine::PlayerPrefs;
using engine::Vector3;

constexpr const char* kBoxKey = "SaveDataBox";
constexpr const char* kShelvesKey = "SaveDataShelves";

class WorldSave : public ::testing::Test, public BoxStore {
protected:
    // Counts each list's writes, frame by frame from the next one.
    void CountWrites() {
        perFrame.assign(1, {});
        data().onListWritten = [this](const std::string& key) { ++perFrame.back()[key]; };
    }
    void Frame() {
        h.Frames(1);
        perFrame.emplace_back();
    }
    void Play(double seconds) {
        for (int i = 0, n = int(seconds * 60.0 + 0.5); i < n; ++i) Frame();
    }
    int Writes(const std::string& key) const {
        int n = 0;
        for (const auto& f : perFrame) n += f.contains(key) ? f.at(key) : 0;
        return n;
    }
    int MostInAFrame(const std::string& key) const {
        int most = 0;
        for (const auto& f : perFrame) most = std::max(most, f.contains(key) ? f.at(key) : 0);
        return most;
    }

    // A box at rest on the floor at `pos` (x, z).
    static Box* BoxAt(float x, float z) {
        Box* box = Spawn(GoodsType::Bone);
        if (box) box->transform()->SetPosition({x, 0.2f, z});
        return box;
    }
    static std::shared_ptr<DataShelves> StoredFixture(int index) {
        for (auto& s : StoredShelves().dataShelves)
            if (s && s->index == index) return s;
        return nullptr;
    }

    std::vector<std::map<std::string, int>> perFrame;
};

// --- at most once a frame -------------------------------------------------------------------

TEST_F(WorldSave, EachListIsWrittenAtMostOnceAFrameHoweverManyRecordsAsk) {
    struct Case {
        const char* what;
        bool spread; // timers running out spread over the interval, or all in one frame
    };
    for (const Case& c : {Case{"timers in step", false}, Case{"timers spread", true}}) {
        SCOPED_TRACE(c.what);
        LoadAndStart();
        std::vector<Box*> boxes;
        std::vector<Shelves*> fixtures;
        for (int i = 0; i < 12; ++i) boxes.push_back(BoxAt(-6.0f + float(i), 6.0f));
        for (int i = 0; i < 4; ++i) fixtures.push_back(PlaceFixture(kDryFixture, {-6.0f + 3.0f * float(i), 0.0f, -6.0f}));
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            ASSERT_NE(boxes[i], nullptr);
            boxes[i]->timeSaveData = c.spread ? Box::kSaveInterval * float(i) / float(boxes.size()) : 0.0f;
        }
        for (std::size_t i = 0; i < fixtures.size(); ++i) {
            ASSERT_NE(fixtures[i], nullptr);
            fixtures[i]->timeSaveData = c.spread ? Shelves::kSaveInterval * float(i) / float(fixtures.size()) : 0.0f;
        }
        CountWrites();
        // Everything moves a little every frame: every re-save has something to write.
        for (int f = 0; f < 240; ++f) {
            for (Box* b : boxes) b->transform()->SetPosition(b->transform()->position() + Vector3(0.0f, 0.0f, 0.01f));
            for (Shelves* s : fixtures) s->transform()->SetPosition(s->transform()->position() + Vector3(0.0f, 0.0f, 0.01f));
            Frame();
            // The frame's writes are on disk when it ends.
            ASSERT_FALSE(PlayerPrefs::IsDirty()) << "frame " << f;
        }
        Play(Box::kSaveInterval + 0.1); // at rest now: every box's last move goes to the disk
        EXPECT_EQ(MostInAFrame(kBoxKey), 1);
        EXPECT_EQ(MostInAFrame(kShelvesKey), 1);
        // In step, every box asks in one frame each 3 s; spread, some box asks every quarter second.
        EXPECT_GE(Writes(kBoxKey), c.spread ? 12 : 1);
        EXPECT_GE(Writes(kShelvesKey), c.spread ? 7 : 2);
        for (Box* b : boxes) {
            auto stored = StoredBox(b->dataBox->index);
            ASSERT_NE(stored, nullptr);
            EXPECT_NEAR(glm::distance(stored->pos, b->transform()->position()), 0.0f, 2.0f * DataInGame::kSamePosition);
        }
        data().onListWritten = nullptr;
        PlayerPrefs::DeleteAll();
        NoStarterLayout();
        h.Restart();
    }
}

// --- nothing to write -----------------------------------------------------------------------

TEST_F(WorldSave, AReSaveOfAnUnchangedBoxOrFixtureWritesNothing) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a box lying on the floor", [] { BoxAt(1.0f, 4.0f); }},
        {"a box held by a player standing still", [] { BoxAt(-8.0f, 0.5f)->PickUp(&player()); }},
        {"a fixture with units on a rack",
         [] {
             Shelves* dry = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
             Box* box = BoxAt(1.0f, 4.0f);
             box->OpenBox();
             ASSERT_TRUE(box->Place(RackOf(dry, 1)));
             ASSERT_TRUE(box->Place(RackOf(dry, 1)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndStart();
        c.make();
        h.Seconds(5.0); // settled, and saved once as it came to rest
        CountWrites();
        Play(7.0); // two of the boxes' rounds, three of the fixtures'
        EXPECT_EQ(Writes(kBoxKey), 0);
        EXPECT_EQ(Writes(kShelvesKey), 0);
        data().onListWritten = nullptr;
        PlayerPrefs::DeleteAll();
        NoStarterLayout();
        h.Restart();
    }
}

TEST_F(WorldSave, ALoadedWorldIsNotWrittenBackAtStart) {
    LoadAndStart();
    Shelves* dry = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    PlaceFixture(kFridgeFixture, {5.0f, 0.0f, 2.0f});
    for (int i = 0; i < 6; ++i) BoxAt(-6.0f + float(i), 6.0f);
    Box* opened = BoxAt(3.0f, 5.0f);
    opened->OpenBox();
    ASSERT_TRUE(opened->Place(RackOf(dry, 0)));
    h.Seconds(5.0);
    const std::string boxes = PlayerPrefs::GetString(kBoxKey), shelves = PlayerPrefs::GetString(kShelvesKey);

    Restart();
    ASSERT_EQ(gc().listBox.size(), 7u);
    ASSERT_EQ(gc().listShelves.size(), 2u);
    CountWrites();
    Play(4.0); // past both intervals
    EXPECT_EQ(Writes(kBoxKey), 0);
    EXPECT_EQ(Writes(kShelvesKey), 0);
    EXPECT_EQ(PlayerPrefs::GetString(kBoxKey), boxes);
    EXPECT_EQ(PlayerPrefs::GetString(kShelvesKey), shelves);
}

// --- a change reaches the disk --------------------------------------------------------------

TEST_F(WorldSave, AChangeIsOnDiskWithinItsIntervalAndOneFrame) {
    struct Case {
        const char* what;
        bool fixture; // else the box
        // Changes the record's object the way play does, without saving it.
        std::function<void(Box*, Shelves*)> change;
        // The stored record shows the change.
        std::function<bool(const DataBox&, const DataShelves&)> stored;
    };
    const Case cases[] = {
        {"a box pushed along the floor", false,
         [](Box* b, Shelves*) { b->transform()->SetPosition({-2.0f, 0.2f, 5.0f}); },
         [](const DataBox& b, const DataShelves&) { return glm::distance(b.pos, Vector3(-2.0f, 0.18f, 5.0f)) < 0.01f; }},
        {"a box turned a little", false,
         [](Box* b, Shelves*) { b->transform()->SetEulerAngles({0.0f, 2.0f, 0.0f}); },
         [](const DataBox& b, const DataShelves&) { return std::fabs(b.rot.y - 2.0f) < 0.05f; }},
        {"a box carried off", false,
         [](Box* b, Shelves*) {
             b->PickUp(&player());
             player().transform()->SetPosition({-3.0f, 1.0f, 3.0f});
         },
         [](const DataBox& b, const DataShelves&) {
             return glm::distance(b.pos, player().point_PickUp ? player().point_PickUp->position()
                                                              : player().transform()->position()) < 0.01f;
         }},
        {"a box opened", false, [](Box* b, Shelves*) { b->OpenBox(); },
         [](const DataBox& b, const DataShelves&) { return b.statusBox == StatusBox::Open; }},
        {"a fixture moved", true, [](Box*, Shelves* s) { s->transform()->SetPosition({6.0f, 0.0f, -3.0f}); },
         [](const DataBox&, const DataShelves& s) { return glm::distance(s.pos, Vector3(6.0f, 0.0f, -3.0f)) < 1e-4f; }},
        {"a rack's record changed without a save", true,
         [](Box*, Shelves* s) { RackOf(s, 0)->dataRack->idPetHappiness = 37; },
         [](const DataBox&, const DataShelves& s) { return s.dataRacks[0]->idPetHappiness == 37; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndStart();
        Box* box = BoxAt(1.0f, 5.0f);
        Shelves* fixture = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
        h.Seconds(5.0);
        const int boxIndex = box->dataBox->index, fixtureIndex = fixture->dataShelves->index;
        c.change(box, fixture);
        // The worst case: its own re-save has only just run.
        (c.fixture ? fixture->timeSaveData : box->timeSaveData) = 0.0f;
        h.Seconds(c.fixture ? Shelves::kSaveInterval - 0.1 : Box::kSaveInterval - 0.1);
        EXPECT_FALSE(c.stored(*StoredBox(boxIndex), *StoredFixture(fixtureIndex))) << "not before its time";
        h.Seconds(0.1);
        h.Frames(1);
        EXPECT_TRUE(c.stored(*StoredBox(boxIndex), *StoredFixture(fixtureIndex)));
        PlayerPrefs::DeleteAll();
        NoStarterLayout();
        h.Restart();
    }
}

// --- the stored text ----------------------------------------------------------------------------

// Each list keeps its records' texts and writes only what changed: what lands in the store after
// any kind of change must still be, byte for byte, the whole list written afresh.
TEST_F(WorldSave, StoredListsAreTheWholeListsTextAfterEveryKindOfChange) {
    LoadAndStart();
    Shelves* dry = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    Shelves* fridge = PlaceFixture(kFridgeFixture, {5.0f, 0.0f, 2.0f});
    PlaceFixture(kCageFixture, {-4.0f, 0.0f, -3.0f});
    Box* bones = BoxAt(1.0f, 4.0f);
    Box* fish = BoxAt(-1.0f, 4.0f);
    BoxAt(-3.0f, 5.0f);
    h.Seconds(1.0);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a unit put on a rack",
         [&] {
             bones->OpenBox();
             ASSERT_TRUE(bones->Place(RackOf(dry, 1)));
         }},
        {"another on the same rack", [&] { ASSERT_TRUE(bones->Place(RackOf(dry, 1))); }},
        {"a unit of another type on another rack",
         [&] {
             fish->OpenBox();
             ASSERT_TRUE(fish->Place(RackOf(dry, 0)));
         }},
        {"a unit taken by a customer",
         [&] {
             Rack* rack = RackOf(dry, 1);
             rack->listSlotGoods[0] = GoodsType::Null;
             rack->listGoodsObj[0]->SetActive(false);
             rack->listGoodsObj[0] = nullptr;
             rack->RemoveGoods();
         }},
        {"the selling price of goods on a rack, then a re-save of another fixture",
         [&] {
             RackOf(dry, 1)->dataRack->dataPriceMarket->priceCurrent = 3.25f;
             fridge->Save();
         }},
        {"a fixture moved and re-saved on its timer",
         [&] {
             fridge->transform()->SetPosition({6.0f, 0.0f, -2.0f});
             h.Seconds(Shelves::kSaveInterval + 0.1);
         }},
        {"a box carried and re-saved on its timer",
         [&] {
             bones->transform()->SetPosition({0.0f, 0.2f, 6.0f});
             h.Seconds(Box::kSaveInterval + 0.1);
         }},
        {"a new box", [&] { BoxAt(-5.0f, 6.0f); }},
        {"a new fixture", [&] { PlaceFixture(kFridgeFixture, {-7.0f, 0.0f, 2.0f}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        h.Frames(1);
        EXPECT_EQ(PlayerPrefs::GetString(kShelvesKey), engine::JsonUtility::ToJson(data().dataControlerShelves, true));
        EXPECT_EQ(PlayerPrefs::GetString(kBoxKey), engine::JsonUtility::ToJson(data().dataControllerBox, true));
    }
}

// --- a kill between the box's write and the rack's ------------------------------------------

TEST_F(WorldSave, AKillWhileAUnitGoesFromABoxToARackNeitherLosesNorDuplicatesIt) {
    LoadAndStart();
    PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    BoxAt(1.0f, 4.0f);
    h.Seconds(1.0);
    int moments = 0;
    // Each round moves one unit and kills the game at the `at`-th list handed to the store; the
    // world comes back from the disk with the box and the rack telling the same story.
    for (int at = 0, units = 0; at <= std::max(moments, 1); ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at));
        Box* box = gc().listBox[0].Get();
        Rack* rack = gc().listRack[1].Get();
        ASSERT_TRUE(box && rack);
        box->OpenBox();
        int seen = 0;
        bool killed = false;
        data().onListWritten = [&](const std::string&) {
            if (++seen != at) return;
            killed = true;
            gametest::KillPrefs(h.dataDir());
        };
        ASSERT_TRUE(box->Place(rack));
        data().onListWritten = nullptr;
        if (at == 0) {
            moments = seen;
            ++units;
            ASSERT_GE(moments, 2) << "the box and the fixture are written";
            h.Seconds(1.0);
            continue;
        }
        ASSERT_TRUE(killed);
        h.Crash();
        LoadAndStart();
        ASSERT_EQ(gc().listBox.size(), 1u);
        ASSERT_EQ(gc().listRack.size(), 2u);
        EXPECT_EQ(gc().listBox[0]->dataBox->quantityCurrent, gc().listRack[1]->dataRack->quantityCurrent);
        EXPECT_EQ(gc().listRack[1]->dataRack->quantityCurrent, units) << "the killed move never happened";
    }
}

} // namespace
} // namespace boxtest
