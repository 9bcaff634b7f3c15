/*
 * Keeps a rack's record, its slot lists and its price tag in step. SelectGoodsType gives an empty
 * rack its type, and the slot layout found for that type sets the capacity. ReceiveGoods then
 * fills one slot at a time, and RemoveGoods counts units out until the rack has no type again.
 * SpawnGoods rebuilds the same state from the record, and Update refreshes the tag and times the
 * food bowl.
 */
#include "game/world/Rack.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "game/people/NPC_Pet.h"
#include "game/world/Box.h"
#include "game/world/DataBox.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/Goods.h"
#include "game/world/PoolingObj.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Shelves.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace Tovanix {

namespace {

// The number of slots that can be indexed in both lists and lie within the capacity. Lists of 8
// and 6 with a capacity of 10 give 6; a negative capacity gives 0.
int SlotCount(const std::vector<GoodsType>& slots, const std::vector<engine::Ref<engine::GameObject>>& objs,
              int quantityMax) {
    return std::min({int(slots.size()), int(objs.size()), std::max(quantityMax, 0)});
}

} // namespace

void Rack::Awake() {
    // Instantiate copied the template's pointer; this rack must not write into its record.
    dataRack = std::make_shared<DataRack>(dataRack ? *dataRack : DataRack{});
}

DataRack& Rack::Record() {
    if (!dataRack) {
        engine::Log::Warning(engine::Str("Rack '", name(), "' had no record; it starts an empty one"));
        dataRack = std::make_shared<DataRack>();
    }
    return *dataRack;
}

// Reading must not create a record, so a rack without one reads a shared empty record; only the
// writable version makes a new one.
const DataRack& Rack::Record() const {
    static const DataRack none{};
    return dataRack ? *dataRack : none;
}

void Rack::Update() {
    SetPriceRack();
    if (isFoods) {
        timeFoods += engine::Time::deltaTime();
        if (timeFoods >= kFoodsShownSeconds) {
            timeFoods = 0.0f;
            if (foods) foods->SetActive(false);
            isFoods = false;
        }
    }
}

std::string Rack::PriceText() const {
    // The type is tested first because an emptied rack keeps its old catalogue entry, whose price
    // must not be shown.
    if (IsEmpty() || !Record().dataPriceMarket) return {};
    float price = Record().dataPriceMarket->priceCurrent;
    // Written as a negated comparison so that a price that is not a number gives no text either.
    if (!(price > 0.0f)) return {};
    return engine::FormatGeneral(price) + "$";
}

void Rack::SetPriceRack() {
    if (!priceOnShelf) return;
    // Every rack asks every frame: the text is made again only when the price it shows changed.
    const bool priced = !IsEmpty() && Record().dataPriceMarket;
    // Bit 32 says that there is a price and the low 32 bits are the float's own bits. A price of
    // 2.5 gives 0x140200000, and a price of 0 gives 0x100000000, which still differs from the 0 of
    // an unpriced rack.
    const std::uint64_t key =
        priced ? (std::uint64_t(1) << 32) | std::bit_cast<std::uint32_t>(Record().dataPriceMarket->priceCurrent) : 0;
    // priceKnown_ makes the first call build the text even if its key is 0, the value priceKey_
    // starts with.
    if (key != priceKey_ || !priceKnown_) {
        priceText_ = PriceText();
        priceKey_ = key;
        priceKnown_ = true;
    }
    priceOnShelf->SetText(priceText_);
}

void Rack::SelectGoodsType(const Box* box) {
    if (box && box->dataBox) SelectGoodsType(*box->dataBox);
}

void Rack::SelectGoodsType(const DataBox& box) {
    // A type this rack has no slot points for would leave it typed with room for nothing: it
    // could never be filled nor emptied again. It stays empty instead.
    bool hasLayout = std::any_of(listGoodsLocation.begin(), listGoodsLocation.end(),
                                 [&](const GoodsLocation& l) { return l.goodsType == box.goodsType; });
    if (!hasLayout) {
        engine::Log::Warning(engine::Str("Rack '", name(), "' has no slot layout for goods type ",
                                         int(box.goodsType), "; it stays empty"));
        return;
    }
    // The type has to be in the record before FindPoint runs, since FindPoint searches by it.
    Record().goodsType = box.goodsType;
    Record().indexGoods = box.indexGoods;
    FindPoint();
}

// Copies the first layout of the record's type and makes its number of points the capacity: 12
// points, 12 units. Without a match the earlier layout and capacity stay.
void Rack::FindPoint() {
    for (const GoodsLocation& layout : listGoodsLocation) {
        if (layout.goodsType != Record().goodsType) continue;
        goodsLocation = layout;
        Record().quantityMax = int(layout.listPoint.size());
        return;
    }
}

// Shows the first child of the object, except for pets; an object without a Goods component is
// treated as ordinary goods.
void Rack::SetActiveGoods(engine::GameObject* obj) {
    if (!obj) return;
    auto* goods = obj->GetComponent<Goods>();
    if (goods && GameController::IsPet(goods->goodsType)) return;
    if (obj->transform()->childCount() > 0) obj->transform()->GetChild(0)->gameObject()->SetActive(true);
}

void Rack::AddPrice() {
    if (IsEmpty()) {
        if (priceOnShelf) priceOnShelf->SetText({});
        return;
    }
    Shelves* owner = shelves.Get();
    // The fixture's own catalogue comes first and the game controller's is the fallback.
    std::shared_ptr<DataPriceGoods> catalogue = owner ? owner->dataPriceGoods : nullptr;
    if (!catalogue && GameController::ins) catalogue = GameController::ins->dataPriceGoods;
    if (catalogue) {
        for (const PriceGoods& row : catalogue->priceGoods) {
            if (row.goodsType != Record().goodsType) continue;
            // The pointer is shared, not the values, so a later change to this entry's price
            // reaches the tag at the next Update.
            Record().dataPriceMarket = row.priceMarket;
            break;
        }
    }
    SetPriceRack();
}

bool Rack::IsSlotFree(int id) const {
    // Slots past the capacity are not free even if the lists, which never shrink, still have them.
    if (id < 0 || id >= SlotCount(listSlotGoods, listGoodsObj, Record().quantityMax)) return false;
    return listSlotGoods[std::size_t(id)] == GoodsType::Null && !listGoodsObj[std::size_t(id)];
}

int Rack::IdGoodsInRack() const {
    int n = SlotCount(listSlotGoods, listGoodsObj, Record().quantityMax);
    for (int i = 0; i < n; ++i)
        if (IsSlotFree(i)) return i;
    return 0;
}

bool Rack::HasFreeSlot() const {
    // The count alone does not prove room: a slot whose unit is reserved stays taken while its
    // object is there. So both the count and the slots are checked.
    if (Record().quantityCurrent >= Record().quantityMax) return false;
    int n = SlotCount(listSlotGoods, listGoodsObj, Record().quantityMax);
    for (int i = 0; i < n; ++i)
        if (IsSlotFree(i)) return true;
    return false;
}

int Rack::ReceiveGoods(GoodsType type, engine::GameObject* obj) {
    if (type == GoodsType::Null || Record().goodsType != type) return -1;
    // Must come before the search for a slot: on a new rack the lists are still empty, and
    // HasFreeSlot would find no room.
    NewListGoods();
    if (!HasFreeSlot()) return -1;
    int slot = IdGoodsInRack();
    listSlotGoods[std::size_t(slot)] = type;
    listGoodsObj[std::size_t(slot)] = obj;
    Record().quantityCurrent += 1;
    AddPrice();
    return slot;
}

// Going from 3 to 2 units only lowers the count; going from 1 to 0 also clears the type and
// capacity. The shelves are saved in both cases.
void Rack::RemoveGoods() {
    Record().quantityCurrent -= 1;
    if (Record().quantityCurrent <= 0) {
        // Emptied: the next box of any type of this family may fill it. The catalogue entry stays.
        Record().indexGoods = 0;
        Record().quantityMax = 0;
        Record().quantityCurrent = 0;
        Record().idPetHappiness = 0;
        Record().quantityExcrement = 0;
        // Cleared before AddPrice, which then sees an empty rack and blanks the tag.
        Record().goodsType = GoodsType::Null;
        AddPrice();
    }
    if (DataInGame::ins) DataInGame::ins->SaveDataShelves();
}

// Only grows the lists: shortening them for a type with fewer slots could drop objects still
// listed there.
void Rack::NewListGoods() {
    std::size_t want = std::size_t(std::max(Record().quantityMax, 0));
    while (listSlotGoods.size() < want) listSlotGoods.push_back(GoodsType::Null);
    while (listGoodsObj.size() < want) listGoodsObj.emplace_back(nullptr);
}

// Falls back to the rack's own object, never null, because callers use the result without a check.
engine::GameObject* Rack::SetPointGoods(int id) const {
    if (id < 0 || std::size_t(id) >= goodsLocation.listPoint.size() || !goodsLocation.listPoint[std::size_t(id)]) {
        engine::Log::Warning(engine::Str("Rack '", name(), "': its layout for goods type ",
                                         int(goodsLocation.goodsType), " has no slot point ", id));
        return gameObject();
    }
    return goodsLocation.listPoint[std::size_t(id)].Get();
}

engine::Vector3 Rack::SetPosGoods(int id) const { return SetPointGoods(id)->transform()->position(); }

void Rack::ActiveFoods() {
    if (foods) foods->SetActive(true);
    // A second feeding starts the full ten seconds again.
    timeFoods = 0.0f;
    isFoods = true;
}

bool Rack::CheckGoodsOnRack() const {
    // none_of is true for an empty range, so a rack without slots would otherwise count as full.
    if (listSlotGoods.empty()) return false;
    return std::none_of(listSlotGoods.begin(), listSlotGoods.end(), [](GoodsType g) { return g == GoodsType::Null; });
}

void Rack::SpawnGoods(int idHappyPet, int quantityExcrement) {
    // Comes first because it takes the capacity from the layout, and the loop below runs up to
    // that capacity.
    FindPoint();
    GoodsType type = Record().goodsType;
    int count = std::max(Record().quantityMax, 0);
    if (listSlotGoods.size() < std::size_t(count)) listSlotGoods.resize(std::size_t(count), GoodsType::Null);
    if (listGoodsObj.size() < std::size_t(count)) listGoodsObj.resize(std::size_t(count));
    bool pet = GameController::IsPet(type);
    PoolingObj* pool = PoolingObj::ins;
    // Units fill the slots from 0 upwards: with a capacity of 6 and a count of 4, slots 0 to 3 get
    // goods and 4 and 5 are cleared.
    for (int i = 0; i < count; ++i) {
        std::size_t s = std::size_t(i);
        // A reused rack may still show an object in this slot; it goes back first.
        if (listGoodsObj[s]) listGoodsObj[s]->SetActive(false);
        listGoodsObj[s] = nullptr;
        listSlotGoods[s] = GoodsType::Null;
        // An empty slot holds no object: a unit that arrives brings its own.
        if (i >= Record().quantityCurrent) continue;
        engine::GameObject* obj = pool ? pool->GetGoods(GameController::IdSpawnGoods(type)) : nullptr;
        listSlotGoods[s] = type; // the record counts the unit even when it cannot be shown
        if (!obj) {
            engine::Log::Error(engine::Str("Rack '", name(), "': no goods object for type ", int(type),
                                           "; slot ", i, " stays empty on screen"));
            continue;
        }
        auto* goods = obj->GetComponent<Goods>();
        if (goods) {
            goods->ResetPos(SetPointGoods(i));
            goods->dataPriceMarket = GameExtension::SetDataItems(type);
        }
        // Pets keep an active collider on the rack; other goods have theirs switched off.
        if (auto* col = obj->GetComponent<engine::Collider>()) col->SetEnabled(pet);
        obj->SetActive(true);
        // Only a pet that is really in the cage comes back to life: a pooled one would leave its
        // droppings behind in an empty cage.
        if (pet)
            if (auto* npcPet = obj->GetComponent<NPC_Pet>()) npcPet->LoadDataPet(this, idHappyPet, quantityExcrement);
        listGoodsObj[s] = obj;
        SetActiveGoods(obj);
    }
    // Runs for an empty rack too, where it blanks the tag.
    AddPrice();
}

} // namespace Tovanix
