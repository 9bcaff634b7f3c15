#pragma once
// The saved picture of the store's floor: boxes, fixtures with their racks, garbage piles, reward
// crates, selling prices and the goods customers carry unpaid. Each list is one record kept in
// memory and stored as JSON text under its own key; every change is saved and flushed at once,
// except the boxes' and fixtures' periodic re-saves, which are written once at the end of the frame.
// When the scene starts the lists are read back and the floor is rebuilt from the pool.
#include "engine/Component.h"
#include "engine/JsonListText.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "game/world/DataControlerShelves.h"
#include "game/world/DataControllerBox.h"
#include "game/world/DataControllerGarbage.h"
#include "game/world/DataPriceCurrent.h"
#include "game/world/GoodsType.h"
#include "game/world/ListDataBoxReward.h"
#include "game/world/ListDataProductPurchased.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace Tovanix {

class DataInGame : public engine::Component {
    ENGINE_COMPONENT(DataInGame)

    // Set at creation, cleared when this component is destroyed.
    static inline DataInGame* ins = nullptr;

    DataControllerBox dataControllerBox;
    DataControlerShelves dataControlerShelves;
    DataControllerGarbage dataControllerGarbage;
    ListDataProductPurchased dataProductPurchased;
    DataPriceCurrent dataPriceCurrent;
    ListDataBoxReward listDataBoxReward;
    std::string nameDataBox = "SaveDataBox";
    std::string nameDataShelves = "SaveDataShelves";
    std::string nameDataGarbage = "SaveDataGarbage";
    std::string nameDataBoxReward = "SaveDataBoxReward";

    static constexpr const char* kKeyProductPurchased = "SaveProductPurchased";
    static constexpr const char* kKeyPriceCurrent = "SavePriceCurrent";

    // Appends unless a record with the same index is listed; saves either way.
    void AddDataBox(const std::shared_ptr<DataBox>& d);
    // The same for a box's periodic re-save: however many boxes ask in a frame, the list is
    // written once, at the end of that frame, in the same flush as the fixture list's.
    void AddDataBoxAtEndOfFrame(const std::shared_ptr<DataBox>& d);
    void SaveDataBox();

    // While one lives, box-list saves are only noted and the last batch to end writes the list
    // once. Declare it after a PlayerPrefs::FlushScope so the list joins that scope's flush.
    class BoxSaveBatch {
    public:
        BoxSaveBatch();
        ~BoxSaveBatch();
        BoxSaveBatch(const BoxSaveBatch&) = delete;
        BoxSaveBatch& operator=(const BoxSaveBatch&) = delete;
    };
    // A new index is counted and appended; a listed one only saves.
    void AddDataShelves(const std::shared_ptr<DataShelves>& d);
    // The same for a fixture's periodic re-save: written once at the end of the frame.
    void AddDataShelvesAtEndOfFrame(const std::shared_ptr<DataShelves>& d);
    void SaveDataShelves();

    // Pose changes within these are a lying box settling under physics (micrometres, for ever),
    // not a move: a periodic re-save treats them as no change. Measured from the pose last
    // saved, so a slow creep is still saved once it adds up.
    static constexpr float kSamePosition = 0.001f; // metres
    static constexpr float kSameAngle = 0.1f;      // degrees, per Euler angle
    static bool SamePosition(const engine::Vector3& a, const engine::Vector3& b);
    static bool SameAngles(const engine::Vector3& a, const engine::Vector3& b);

    // Runs each time a list of the floor is handed to the store (key), before the flush it
    // joins. Tests count the writes there, or end the game: a kill at any of these moments
    // must leave what belongs together whole.
    std::function<void(const std::string& key)> onListWritten;
    void AddDataGarbage(const std::shared_ptr<DataGarbage>& d);
    void SaveDataGarbage();
    void AddDataProductPurchased(GoodsType g, float price);
    // Removes the first record of `g`, if any; saves either way.
    void RemoveProductPurchased(GoodsType g);
    void SaveDataProductPurchased();
    void AddDataPriceCurrent(GoodsType g, float price);
    void SaveDataPriceCurrent();
    // Appends unless a record with the same id is listed; saves either way.
    void AddDataBoxReward(const DataBoxReward& d);
    void SaveDataBoxReward();

    // Goods carried unpaid when the game closed are paid for now: one credit of their sum.
    void LoadDataProductPurchased();

    // The start step, after the hub's: prices, boxes, fixtures, garbage, reward crates.
    void LoadDataPriceCurrent();
    void LoadDataBox();
    void LoadDataShelvesByJson();
    void LoadDataShelves();
    // The first-run floor: two starter cages, the first holding the capybara and the chihuahua.
    void LoadDataShelvesStart();
    void LoadDataGarbage();
    void LoadDataBoxReward();

    // A stored text that cannot be used is kept under this key (with the time it was set
    // aside) so that nothing the player had is lost with it.
    static std::string AsideKey(const std::string& key);

    // What a loader found under the key of a stored record.
    enum class Stored { Absent, Empty, Read, Unreadable };
    struct StoredRead {
        Stored state = Stored::Absent;
        bool keptAside = false;   // the stored value now also lies under an AsideKey
        std::size_t skipped = 0;  // list records left out (Read)
    };

    // Every loader of a stored record goes through here. Only an absent key is Absent; empty
    // text is Empty. A value of another type, or text that cannot be read whole, is Unreadable;
    // list records that cannot be read whole are left out of `out` (Read). Either way the stored
    // value is kept aside with a log line starting with `subject` ("Owner: the delivery queue"),
    // and the caller then stores what it goes on with, so the next start reads that and sets
    // nothing aside again (hold a PlayerPrefs::FlushScope over both). `out` is only written
    // when Read.
    template <class T>
    static StoredRead ReadStored(const std::string& key, T& out, std::string_view subject) {
        StoredRead result;
        std::string text;
        if (!StoredText(key, subject, text, result)) return result;
        auto parsed = engine::JsonUtility::FromJsonStrict<T>(text, &result.skipped);
        if (!parsed) {
            result.state = Stored::Unreadable;
            result.keptAside = true;
            KeepAside(key, subject, "its text cannot be read whole");
            return result;
        }
        result.state = Stored::Read;
        if (result.skipped > 0) {
            result.keptAside = true;
            KeepAside(key, subject, engine::Str(result.skipped, " record(s) cannot be read whole and are left out"));
        }
        out = std::move(*parsed);
        return result;
    }

    // Copies the value of `key`, in its own type, to a fresh AsideKey and logs why, naming both
    // keys. The copy waits for the next flush.
    static void KeepAside(const std::string& key, std::string_view subject, std::string_view why);

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // False when there is no text to parse; `result` then says why (absent, empty, not text).
    static bool StoredText(const std::string& key, std::string_view subject, std::string& text, StoredRead& result);
    // Keys of this start already kept aside: each goes aside at most once per start.
    std::set<std::string> keptAside_;
    void KeepAsideOnce(const std::string& key, std::string_view why);
    bool WasKeptAside(const std::string& key) const { return keptAside_.contains(key); }
    template <class T>
    StoredRead Read(const std::string& key, T& out);

    template <class T>
    void Write(const std::string& key, const T& record);
    void WriteText(const std::string& key, std::string text);
    // The two long lists keep each record's text: a change to one record writes only that one.
    engine::JsonListText<DataBox> boxesText_;
    engine::JsonListText<DataShelves> shelvesText_;

    // Deferred writes of the box and fixture lists: asked for but not yet written, and whether
    // the end-of-frame write is on its way.
    void AppendBox(const std::shared_ptr<DataBox>& d);
    bool AppendShelves(const std::shared_ptr<DataShelves>& d);
    void WriteBoxes();
    void WriteShelves();
    // Marks the lists asked for; the end of the frame writes them, both in one flush.
    void WriteAtEndOfFrame();
    engine::Routine WriteListsAtEndOfFrame();
    void WriteDirtyLists();
    bool boxesDirty_ = false;
    bool shelvesDirty_ = false;
    bool listsAtEndOfFrame_ = false;
    static inline int boxBatches_ = 0;
};

} // namespace Tovanix
