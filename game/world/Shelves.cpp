/*
 * Runs a placeable fixture from creation to sale. Awake gives each instance its own record, which
 * the racks' records then join; on a timer, Update writes the pose into it and queues a save when
 * its text differs from the one last handed over. Customers take stand points through TargetSlot,
 * and RemoveNPC frees the points they gave up. While the player carries the fixture, trigger
 * contacts set two flags that together decide whether it can be placed. ResetDataShelves takes the
 * fixture out of the saved list and the controller's registries before switching it off.
 */
#include "game/world/Shelves.h"

#include "engine/GameObject.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/people/NPC.h"
#include "game/people/NPC_Pet.h"
#include "game/ui/UIInGame.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/Rack.h"

#include <algorithm>
#include <cstddef>

namespace Tovanix {

namespace {

// Each renderer's material slots take the list's elements in order; ours have one slot.
void ApplyMaterials(const std::vector<engine::Ref<engine::Renderer>>& renderers,
                    const std::vector<engine::Material>& materials) {
    // An empty list leaves the renderers' current material as it is; front() below needs at least
    // one element.
    if (materials.empty()) return;
    for (const auto& r : renderers)
        if (r) r->material = materials.front();
}

} // namespace

void Shelves::Awake() {
    // Instantiate copied the template's pointer: take a record of our own. Its racks join it
    // when the fixture is unpacked or loaded.
    auto own = std::make_shared<DataShelves>(dataShelves ? *dataShelves : DataShelves{});
    // The copy above still points at the template's rack records. Without this, two fixtures would
    // share the same racks' data.
    own->dataRacks.clear();
    dataShelves = std::move(own);
}

DataShelves& Shelves::Record() {
    if (!dataShelves) dataShelves = std::make_shared<DataShelves>();
    return *dataShelves;
}

void Shelves::Update() {
    timeSaveData += engine::Time::deltaTime();
    if (timeSaveData < kSaveInterval) return;
    // The pose goes into the record first, because SaveIfChanged compares the record and not the
    // transform.
    SavePos_Rot();
    SaveIfChanged();
    RemoveNPC();
    timeSaveData = 0.0f;
}

void Shelves::Save() {
    DataInGame* data = DataInGame::ins;
    if (!data) return;
    data->AddDataShelves(dataShelves);
    MarkSaved();
}

void Shelves::SaveIfChanged() {
    DataInGame* data = DataInGame::ins;
    if (!data || !ChangedSinceSaved()) return;
    data->AddDataShelvesAtEndOfFrame(dataShelves);
    MarkSaved();
}

bool Shelves::ChangedSinceSaved() {
    // Another record object counts as changed even when its text is equal, so that a save receives
    // the new pointer.
    if (savedFor_ != dataShelves.get()) return true;
    // The whole record's text, racks included, so that whoever changed whatever in it, the
    // change is seen; only the pose is compared loosely.
    DataShelves probe = Record();
    // A pose within tolerance is replaced by the saved one, so the texts come out equal and a tiny
    // movement writes nothing. The saved pose stays put meanwhile, so slow drift adds up until it
    // passes the tolerance and is saved.
    if (DataInGame::SamePosition(probe.pos, savedPos_)) probe.pos = savedPos_;
    if (DataInGame::SameAngles(probe.rot, savedRot_)) probe.rot = savedRot_;
    return engine::JsonUtility::ToJson(probe, false) != savedText_;
}

void Shelves::MarkSaved() {
    savedText_ = engine::JsonUtility::ToJson(Record(), false);
    savedPos_ = Record().pos;
    savedRot_ = Record().rot;
    savedFor_ = dataShelves.get();
}

engine::Collider* Shelves::collider() const { return GetComponent<engine::Collider>(); }

void Shelves::SavePos_Rot() {
    Record().pos = transform()->position();
    Record().rot = transform()->eulerAngles();
}

void Shelves::LoadDataShelves() { dataPriceMarket = GameExtension::SetDataItems(goodsType); }

void Shelves::AddDataRack() {
    GameController* gc = GameController::ins;
    for (const auto& rack : listRack) {
        if (!rack) continue;
        // The pointer is shared, so later changes to the rack's data show in the fixture's record
        // without copying. It is appended without a look for duplicates, which is why the list has
        // to be empty on entry.
        Record().dataRacks.push_back(rack->dataRack);
        if (gc && std::find(gc->listRack.begin(), gc->listRack.end(), rack) == gc->listRack.end())
            gc->listRack.push_back(rack);
        rack->AddPrice();
    }
}

void Shelves::RotateShelves(int id) {
    // A turn still running is stopped first, so two tweens never pull at the same transform. The
    // new target is an absolute yaw from the list, so interrupting a turn halfway leaves no
    // lasting error.
    tweenRotate.Kill();
    idRotate += id;
    int last = int(listRotate.size()) - 1;
    if (last < 0) return;
    // The index wraps at both ends. With four angles last is 3: a step of +1 from 3 gives 4 and
    // becomes 0, a step of -1 from 0 gives -1 and becomes 3.
    if (idRotate > last) idRotate = 0;
    if (idRotate < 0) idRotate = last;
    engine::Vector3 e = transform()->eulerAngles();
    tweenRotate = engine::Tweens::Rotate(transform(), engine::Vector3(e.x, listRotate[std::size_t(idRotate)], e.z),
                                         kRotateSeconds)
                      .SetEase(engine::Ease::Linear);
}

void Shelves::EnableBoxTrigger(bool isCheck) {
    if (auto* c = collider()) c->SetIsTrigger(isCheck);
    // Contacts seen before are stale: a lift starts undecided, so it cannot be put down until
    // the first touching step says so.
    isHold_1 = false;
    isHold_2 = false;
    if (isCheck) ShowPlacement(false);
}

void Shelves::EnableObstacle(bool isCheck) {
    if (meshObstacle) meshObstacle->SetEnabled(isCheck);
}

void Shelves::EnableBoxRack(bool isCheck) {
    for (const auto& rack : listRack)
        if (rack)
            if (auto* c = rack->GetComponent<engine::Collider>()) c->SetEnabled(isCheck);
}

void Shelves::RemoveNPC() {
    for (auto& claim : npcBuyGoods) {
        NPC* npc = claim.Get();
        if (!npc) continue;
        // A claim lasts while the customer is active and still has this fixture as its target;
        // failing either frees the point.
        if (!npc->gameObject()->activeInHierarchy() || npc->shelvesSlect.Get() != this) claim = nullptr;
    }
}

int Shelves::IdSlot(NPC* npc) {
    for (std::size_t i = 0; i < npcBuyGoods.size(); ++i) {
        if (npcBuyGoods[i]) continue;
        npcBuyGoods[i] = npc;
        return int(i);
    }
    // 0 is also a valid point, so the result alone does not tell a claim from a full fixture.
    // TargetSlot asks CheckFullSlot beforehand for that reason.
    return 0;
}

engine::Vector3 Shelves::TargetSlot(NPC* npc) {
    bool freeOne = !CheckFullSlot();
    int id = freeOne ? IdSlot(npc) : 0;
    // The claims and the points are separate lists, so the index is checked against the points
    // too. A missing point falls back to the fixture's own position.
    if (std::size_t(id) < listPointNPCBuyGoods.size() && listPointNPCBuyGoods[std::size_t(id)])
        return listPointNPCBuyGoods[std::size_t(id)]->transform()->position();
    return transform()->position();
}

bool Shelves::CheckFullSlot() const {
    auto taken = std::count_if(npcBuyGoods.begin(), npcBuyGoods.end(), [](const auto& n) { return bool(n); });
    // A fixture without claim entries counts as full, since 0 >= 0; TargetSlot then claims
    // nothing.
    return std::size_t(taken) >= npcBuyGoods.size();
}

bool Shelves::CheckProductsOnTheShelves() const {
    return std::any_of(listRack.begin(), listRack.end(), [](const auto& r) { return r && !r->IsEmpty(); });
}

void Shelves::ResetDataShelves() {
    tweenRotate.Kill();
    engine::Vector3 p = transform()->position();
    // The height is kept; just x and z go back to the origin.
    transform()->SetPosition(engine::Vector3(0.0f, p.y, 0.0f));
    for (const auto& rack : listRack) {
        if (!rack) continue;
        for (std::size_t i = 0; i < rack->listGoodsObj.size(); ++i) {
            // Only what still belongs to the slot goes to the pool: a unit a customer took left
            // its slot at the reach. One still flying in from a box stops, or the pool would hand
            // it out mid-flight.
            if (engine::GameObject* obj = rack->listGoodsObj[i].Get()) {
                if (auto* pet = obj->GetComponent<NPC_Pet>()) pet->RemoveAll();
                engine::Tweens::KillTweensOf(obj->transform());
                obj->SetActive(false);
            }
            rack->listGoodsObj[i] = nullptr;
        }
        std::fill(rack->listSlotGoods.begin(), rack->listSlotGoods.end(), GoodsType::Null);
        // A new record instead of clearing the old one: the old object is also held by the
        // fixture's rack list, which is emptied after the loop.
        rack->dataRack = std::make_shared<DataRack>();
        rack->AddPrice();
    }
    Record().dataRacks.clear();
    for (auto& claim : npcBuyGoods) claim = nullptr;

    if (DataInGame* data = DataInGame::ins) {
        auto& list = data->dataControlerShelves.dataShelves;
        // The entry is found by pointer and must go before the save below, or the sold fixture
        // would be stored again.
        std::erase(list, dataShelves);
        data->SaveDataShelves();
    }
    if (GameController* gc = GameController::ins) {
        std::erase_if(gc->listShelves, [this](const auto& s) { return !s || s.Get() == this; });
        // Its racks leave the rack registry too; unpacking the fixture again registers them anew.
        std::erase_if(gc->listRack, [this](const auto& r) {
            return !r || std::find(listRack.begin(), listRack.end(), r) != listRack.end();
        });
    }
    isHold_1 = false;
    isHold_2 = false;
    gameObject()->SetActive(false);
}

bool Shelves::IsHeldByPlayer() const {
    CharacterControl* player = CharacterControl::ins;
    return player && player->isShelvesHold && player->shelvesHold.Get() == this;
}

void Shelves::ShowPlacement(bool canPlace) {
    if (CharacterControl* player = CharacterControl::ins) player->isCanShelvesPlace = canPlace;
    engine::Button* button = UIInGame::ins ? UIInGame::ins->btnPlace.Get() : nullptr;
    if (button) {
        button->gameObject()->SetActive(canPlace);
        if (canPlace && GameController::ins)
            if (engine::Graphic* g = button->targetGraphic()) g->SetColor(GameController::ins->colorOutlineBlue);
    }
    ApplyMaterials(listMeshRenderer, canPlace ? materialGreen : materialRed);
}

void Shelves::SetOutline(bool on, const engine::Vector4& colour) {
    for (const auto& r : outlinable) {
        if (!r) continue;
        r->outline = on;
        r->outlineColor = colour;
    }
}

void Shelves::CheckPlacement(engine::Collider* other) {
    if (!other || !IsHeldByPlayer()) return;
    if (other->CompareTag(kGroundTag)) {
        isHold_1 = true;
    } else {
        isHold_2 = true;
    }
    // Floor contact alone is enough and anything else vetoes it: floor only gives true, floor plus
    // a wall gives false, a wall alone gives false.
    ShowPlacement(isHold_1 && !isHold_2);
}

void Shelves::OnTriggerExit(engine::Collider* other) {
    if (!other || !IsHeldByPlayer()) return;
    if (other->CompareTag(kGroundTag))
        isHold_1 = false;
    else
        isHold_2 = false;
    // Undecided until the next touching step; off the floor and touching nothing it stays so.
    ShowPlacement(false);
}

} // namespace Tovanix
