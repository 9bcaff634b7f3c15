// The box list's periodic re-saves: however many boxes ask in one frame, what they wrote is on
// disk when that frame ends.
#include "ShopTestSupport.h"

#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"

using namespace shoptest;
using engine::PlayerPrefs;

namespace {

using BoxListSave = ShopTest;

DataControllerBox StoredBoxes() {
    return engine::JsonUtility::FromJson<DataControllerBox>(PlayerPrefs::GetString("SaveDataBox", "")).value_or(DataControllerBox{});
}

} // namespace

TEST_F(BoxListSave, BoxesReSavingInOneFrameAreFlushedByItsEnd) {
    MarkTutorialComplete();
    LoadAndStart();
    // Spawned in the same frame, their 3-s clocks run out in the same frame.
    std::vector<Box*> boxes;
    for (int i = 0; i < 3; ++i) {
        gc().SpawnBox(0, 0);
        boxes.push_back(gc().listBox.back().Get());
    }
    Frames(1);
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->transform()->SetPosition({float(i), 0.5f, 4.0f});
    Seconds(3.1);
    const DataControllerBox stored = StoredBoxes();
    for (Box* box : boxes) {
        auto it = std::find_if(stored.dataBoxes.begin(), stored.dataBoxes.end(),
                               [&](const auto& b) { return b && b->index == box->dataBox->index; });
        ASSERT_NE(it, stored.dataBoxes.end());
        EXPECT_EQ((*it)->pos, box->transform()->position());
    }
    const std::string written = PlayerPrefs::GetString("SaveDataBox");
    h->Crash(); // between two frames: nothing of the list may be left unflushed
    EXPECT_EQ(PlayerPrefs::GetString("SaveDataBox"), written);
}
