#pragma once
// One compartment of a fixture. It holds units of a single goods type in fixed slot points and
// carries a price tag; a cage rack also has a food bowl and the close-up hands of pet care.
//
// Slots: listSlotGoods[i] is the type lying in slot i (Null when none) and listGoodsObj[i] its
// object. A slot is free only when it is Null AND holds no object: a customer who has reserved
// a unit sets its type to Null at once but its object stays until the customer has it in hand.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "game/world/DataRack.h"
#include "game/world/GoodsLocation.h"
#include "game/world/GoodsType.h"
#include "game/world/StoreyType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace Tovanix {

class Shelves;
class HandUpdate;
class PriceOnShelf;
class Box;
struct DataBox;

class Rack : public engine::Component {
    ENGINE_COMPONENT(Rack)

    static constexpr float kFoodsShownSeconds = 10.0f;

    engine::Ref<Shelves> shelves;
    int index = 0; // the rack's level on its fixture; customers pick their reach animation by it
    StoreyType storeyType = StoreyType::Storey_1;
    std::vector<GoodsType> listSlotGoods;
    std::vector<engine::Ref<engine::GameObject>> listGoodsObj;
    std::vector<GoodsLocation> listGoodsLocation; // one slot layout per goods type it can hold
    engine::Ref<engine::GameObject> pointGiveFoods;
    engine::Ref<HandUpdate> handUpdate;
    engine::Ref<HandUpdate> handUpdateWipeShit;
    engine::Ref<engine::GameObject> foods; // the bowl, shown for a while after a feeding
    engine::Ref<PriceOnShelf> priceOnShelf;
    GoodsLocation goodsLocation; // the layout of the current goods type
    // The rack's live record; the same object is its fixture record's entry. Every rack object
    // gets its own at creation, so pooled copies of one template never share one.
    std::shared_ptr<DataRack> dataRack = std::make_shared<DataRack>();
    float timeFoods = 0.0f;
    bool isFoods = false;

    bool IsEmpty() const { return !dataRack || dataRack->goodsType == GoodsType::Null; }

    // The tag shows the selling price ("2.5$"); an empty rack or a price of 0 or less shows nothing.
    void SetPriceRack();
    // The text SetPriceRack puts on the tag.
    std::string PriceText() const;

    // An empty rack takes the box's goods type and template index, then its slot layout.
    void SelectGoodsType(const Box* box);
    void SelectGoodsType(const DataBox& box);
    void FindPoint();
    // Rebuilds the units of the record at load.
    void SpawnGoods(int idHappyPet, int quantityExcrement);
    void SetActiveGoods(engine::GameObject* obj);
    // Binds the record to the shared catalogue entry (a loaded record holds a detached copy).
    void AddPrice();

    // The first free slot below the capacity; 0 when there is none (check HasFreeSlot first).
    int IdGoodsInRack() const;
    bool HasFreeSlot() const;
    bool IsSlotFree(int id) const;

    // Puts a unit into the first free slot at once, before its object flies there: the slot
    // gets the type, the count grows and the tag is refreshed. Returns the slot, or -1 (and
    // changes nothing) when the rack holds another type or has no free slot.
    int ReceiveGoods(GoodsType type, engine::GameObject* obj);

    // One unit has been taken: the caller has already emptied its slot.
    void RemoveGoods();
    // Grows both slot lists to the capacity before a unit is put on.
    void NewListGoods();
    // Slot point `id` of the current layout (world position / the object); the rack itself
    // (with a warning) when the layout has no such point.
    engine::Vector3 SetPosGoods(int id) const;
    engine::GameObject* SetPointGoods(int id) const;
    void ActiveFoods();
    bool CheckGoodsOnRack() const;

    void Awake() override;
    void Update() override;

private:
    // A rack whose record went missing (a saved fixture with fewer rack records than racks)
    // behaves as an empty one instead of failing.
    DataRack& Record();
    const DataRack& Record() const;

    // What the tag was last given, and for which price (SetPriceRack).
    std::string priceText_;
    std::uint64_t priceKey_ = 0;
    bool priceKnown_ = false;
};

} // namespace Tovanix
