#pragma once
// A delivered pack in the world: the goods of one type on the box's slot points. It lies on the
// floor under physics, is picked up, carried, thrown, opened and emptied item by item onto racks
// of its shelf family, and keeps its saved record current (position every 3 s, contents after
// every item).
//
// Slots: listSlotGoods[i] is the type still in slot i (Null once taken out) and listGoodsObj[i]
// its object. An empty slot holds no object: the object has gone to a rack or back to the pool,
// where anyone may take it.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "game/world/DataBox.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/GoodsType.h"
#include "game/world/TypeShelves.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Collider;
class GameObject;
class Rigidbody;
class Transform;
} // namespace engine

namespace Tovanix {

class CharacterControl;
class Rack;

class Box : public engine::Component {
    ENGINE_COMPONENT(Box)

    static constexpr float kSaveInterval = 3.0f;
    static constexpr float kPickUpSeconds = 0.35f;
    static constexpr float kRiseHeight = 0.35f;
    static constexpr float kRiseSeconds = 0.25f;
    static constexpr float kFlySeconds = 0.5f;
    static constexpr float kThrowMin = 8.0f;
    static constexpr float kThrowMax = 12.0f;
    static constexpr int kHappinessInTutorial = 90;
    static constexpr int kHappiness = 50;

    Box() = default;
    // Every copy gets a record of its own: pooled copies of one template must never share one.
    Box(const Box& other)
        : engine::Component(other), typeShelves(other.typeShelves), listPoint(other.listPoint),
          listGoodsObj(other.listGoodsObj), listSlotGoods(other.listSlotGoods), vfxBox(other.vfxBox),
          dataBox(std::make_shared<DataBox>(other.dataBox ? *other.dataBox : DataBox{})),
          outlinable(other.outlinable), m_Rg(other.m_Rg), m_Coll(other.m_Coll), m_Anim(other.m_Anim),
          timeSaveData(other.timeSaveData), imgAds(other.imgAds), dataPriceMarket(other.dataPriceMarket) {}

    TypeShelves typeShelves = TypeShelves::DryRack; // only racks of this family take its goods
    std::vector<engine::Ref<engine::GameObject>> listPoint; // slot points; their count is the capacity
    std::vector<engine::Ref<engine::GameObject>> listGoodsObj; // per slot its object, null when empty
    std::vector<GoodsType> listSlotGoods;                      // per slot the type still in it
    engine::Ref<engine::GameObject> vfxBox; // the ad-box marker; child 0 is the badge (may be absent)
    // The box's saved record: the very object held in DataInGame's box list.
    std::shared_ptr<DataBox> dataBox = std::make_shared<DataBox>();
    std::vector<engine::Ref<engine::Renderer>> outlinable; // highlight while aimed
    engine::Ref<engine::Rigidbody> m_Rg;
    engine::Ref<engine::Collider> m_Coll;
    engine::Ref<engine::Animator> m_Anim; // lid: "OpenUp", "StayOpen", "Close" (may be absent)
    float timeSaveData = 0.0f;
    engine::Ref<engine::Transform> imgAds; // the badge, found on first use
    std::shared_ptr<DataPriceMarket> dataPriceMarket; // the entry of the box's goods type

    // Caches outline, body and collider; the body becomes dynamic and the collider active.
    void StartGame();
    // Registers the box and fills its slots for its record (slots below quantityCurrent stay empty).
    void AddGoods();
    // A non-pet unit's model shows only while the box is open.
    void SetActiveGoods(engine::GameObject* goods);
    void SavePos_Rot();
    // The record as it is now counts as saved (a box just rebuilt from the saved list): a
    // periodic re-save writes only once something in it changes.
    void MarkSaved();

    // The hand reaches for the box. An ad box first needs a finished rewarded video; without one
    // (none to show, one that fails to show or is closed early) the box stays where it is and
    // the hand stays free.
    void PickUp(CharacterControl* player);
    // Into the hand: the player's held box from now on.
    void PickUpBox(CharacterControl* player);
    // Released to physics with an impulse along the player's view.
    void Throw(CharacterControl* player);
    void OpenBox();

    // The box fits the rack: the rack's fixture has the box's family and the rack is empty or
    // holds the box's goods type.
    bool CheckPlace(const Rack* rack) const;
    // One item onto the rack (the place button's repeat calls it). A full rack gives toast 1.
    // Returns true when an item left the box. A closed box, or a rack the box does not fit, is
    // left alone (the hand shows TextInforBox or toast 2 for those).
    bool Place(Rack* rack);
    // The first slot still holding an item; 0 when none does (check HasGoods first).
    int IdGoodsInBox() const;
    bool HasGoods() const;
    bool IsEmpty() const; // every unit taken out
    // Hands the unit of box slot id_Box to rack slot id_Rack at once (slot, count, tag), then
    // flies it there: up 0.35 in 0.25 s, on to the slot point in 0.5 s. False when either slot
    // cannot take part (the caller then changes nothing).
    bool MoveGoodsToRack(Rack* rack, int id_Box, int id_Rack);
    void OpenPanelChangePrice(Rack* rack);

    // Lid as delivered: a pet box open, any other closed; the body back to physics.
    void ResetOpenBox();
    // Empties a box being removed; its units go back to the pool and the record is zeroed.
    void ResetData();
    void EventStayOpen(); // lid animation event at the end of the opening
    void ActiveVfxBox(bool isActive);
    void SetEnableOuline(bool isEnable);
    void SetSound();
    // The wrong-shelf toast of the box's family: 6 dry rack, 7 fridge, 8 cage; none otherwise.
    void TextInforBox() const;
    static int TextInforId(TypeShelves family); // that toast's id, or -1 for none
    void RotateImgAds();

    void Start() override;
    void Update() override;

private:
    static void LandOnRack(engine::GameObject* obj, Rack* rack, int id_Rack, GoodsType type);
    void OnEmptied(Rack* rack);
    // The periodic re-save writes nothing while the record is what this box last handed to a
    // save, and otherwise joins the other boxes' in one write at the end of the frame.
    void Save(bool periodic = false);
    bool ChangedSinceSaved() const;

    // The record as last handed to a save: its compact text, its pose, and which record it was
    // (a reused box gets a fresh one).
    std::string savedText_;
    engine::Vector3 savedPos_{0.0f};
    engine::Vector3 savedRot_{0.0f};
    const DataBox* savedFor_ = nullptr;
};

} // namespace Tovanix
