#pragma once
// A placeable fixture of one family (dry rack, fridge, cage, freezer) made of racks. Customers
// claim its stand points to shop at it; the player lifts, turns and puts it down, and while it
// is carried its colour tells whether it may be put down where it is.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/Tween.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/DataShelves.h"
#include "game/world/GoodsType.h"
#include "game/world/TypeShelves.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Collider;
class GameObject;
class NavMeshObstacle;
} // namespace engine

namespace Tovanix {

class Rack;
class NPC;

class Shelves : public engine::Component {
    ENGINE_COMPONENT(Shelves)

    static constexpr float kSaveInterval = 2.0f;
    static constexpr float kRotateSeconds = 0.2f;
    static constexpr const char* kGroundTag = "Ground";

    bool isHold_1 = false; // the carried fixture touches the floor
    bool isHold_2 = false; // ... and something else
    GoodsType goodsType = GoodsType::Null; // the fixture's own catalogue type
    TypeShelves typeShelves = TypeShelves::DryRack; // only goods of this family go onto its racks
    std::vector<engine::Ref<Rack>> listRack; // in the order of the record's rack list
    std::vector<engine::Ref<engine::Renderer>> listMeshRenderer; // recoloured while carried
    // The fixture's saved record, the very object in the saved fixture list while it stands in
    // the store. Every fixture object gets its own at creation (pooled copies never share one).
    std::shared_ptr<DataShelves> dataShelves = std::make_shared<DataShelves>();
    std::vector<engine::Ref<NPC>> npcBuyGoods; // one per stand point; empty means free
    std::vector<engine::Ref<engine::GameObject>> listPointNPCBuyGoods;
    std::shared_ptr<DataPriceGoods> dataPriceGoods; // the catalogue (the controller's when unset)
    std::shared_ptr<DataPriceMarket> dataPriceMarket; // its own entry: the selling-back price
    std::vector<engine::Ref<engine::Renderer>> outlinable; // highlight of the whole fixture
    std::vector<engine::Ref<engine::Renderer>> outlinableRed; // not used
    engine::Ref<engine::NavMeshObstacle> meshObstacle; // off while carried
    std::vector<engine::Material> materialRed;   // cannot be put down here
    std::vector<engine::Material> materialGreen; // can
    std::vector<engine::Material> materDefault;  // standing
    bool isMove = false; // not used
    float timeSaveData = 0.0f;
    int idRotate = 0; // index into listRotate of the last step; not saved
    engine::TweenHandle tweenRotate;
    std::vector<float> listRotate{0.0f, -90.0f, 180.0f, 90.0f}; // yaw steps

    void SavePos_Rot();
    // Stores the fixture list with this record in it, at once.
    void Save();
    // The record as it is now counts as saved (a fixture just rebuilt from the saved list): a
    // periodic re-save writes only once something in it changes.
    void MarkSaved();
    void LoadDataShelves();
    // Registers a freshly unpacked fixture's racks: their records join this record's rack list
    // (empty at that moment), the racks join the controller's rack registry, tags refresh.
    void AddDataRack();
    // One step: +1 turns left, -1 turns right.
    void RotateShelves(int id);
    // The collider becomes a trigger while carried; the placement test starts over.
    void EnableBoxTrigger(bool isCheck);
    void EnableObstacle(bool isCheck);
    void EnableBoxRack(bool isCheck);

    // Stand points: frees those whose customer has gone or shops elsewhere.
    void RemoveNPC();
    // Claims the first free stand point; with none free claims nothing and gives 0.
    int IdSlot(NPC* npc);
    // Claims like IdSlot and gives the point's position (point 0 when none is free).
    engine::Vector3 TargetSlot(NPC* npc);
    bool CheckFullSlot() const;
    bool CheckProductsOnTheShelves() const;

    // A sold fixture: everything on it back to the pool, records cleared and dropped from the
    // saved list, the fixture itself back to the pool.
    void ResetDataShelves();

    // The placement verdict while carried: colour, the place button and the player's flag.
    void ShowPlacement(bool canPlace);
    bool IsHeldByPlayer() const;
    void SetOutline(bool on, const engine::Vector4& colour);

    engine::Collider* collider() const;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override { CheckPlacement(other); }
    void OnTriggerStay(engine::Collider* other) override { CheckPlacement(other); }
    void OnTriggerExit(engine::Collider* other) override;

private:
    void CheckPlacement(engine::Collider* other);
    DataShelves& Record();
    // The periodic re-save writes nothing while the record is what this fixture last handed to
    // a save, and otherwise joins the other fixtures' in one write at the end of the frame.
    void SaveIfChanged();
    bool ChangedSinceSaved();

    // The record as last handed to a save: its compact text, its pose, and which record it was
    // (a reused fixture gets a fresh one).
    std::string savedText_;
    engine::Vector3 savedPos_{0.0f};
    engine::Vector3 savedRot_{0.0f};
    const DataShelves* savedFor_ = nullptr;
};

} // namespace Tovanix
