/*
 * Runs a box of goods that lies in the world as a physics body, is carried in the hand and gives
 * its units to racks one at a time. AddGoods fills it from the pool according to its record,
 * PickUp brings it to the hand, and OpenBox has to come before Place, which refuses a closed box.
 * The slot types and the slot objects are two parallel lists over the same points, while the
 * record's quantityCurrent counts the units already taken out, not those left. Changes reach the
 * saved data through a periodic check and directly when a unit moves to a rack.
 */
#include "game/world/Box.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/people/NPC_Pet.h"
#include "game/services/AdsController.h"
#include "game/ui/PanelChangePrice.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/Goods.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace Tovanix {

namespace {

constexpr int kToastRackFull = 1;

void PlayInGame(const engine::AudioClipPtr& clip) {
    if (MusicController::ins && clip) MusicController::ins->SetSoundInGame(clip);
}

// A type without a voice and a missing controller both give null, which PlayInGame skips silently.
engine::AudioClipPtr SpeciesClip(GoodsType type) {
    MusicController* hub = MusicController::ins;
    if (!hub) return nullptr;
    switch (type) {
    case GoodsType::BicolorCat:
    case GoodsType::CoonCat:
    case GoodsType::LykoiCat:
    case GoodsType::SphynxCat:
        return hub->catPickUp;
    case GoodsType::Chihuahua:
    case GoodsType::Husky:
    case GoodsType::ShibaInu:
        return hub->dogPickUp;
    case GoodsType::Capybara:
    case GoodsType::RedPanda:
        return hub->panda_cabybara_PickuUpandEat;
    default:
        return nullptr;
    }
}

void ShowButton(const engine::Ref<engine::Button>& button, bool on) {
    if (auto* b = button.Get()) b->gameObject()->SetActive(on);
}

// Falls back to the player's own transform, so the result is null only without a player.
engine::Transform* HoldPoint(CharacterControl* player) {
    if (!player) return nullptr;
    if (engine::Transform* point = player->point_PickUp.Get()) return point;
    return player->transform();
}

// Without an aim the world's forward stands in, so a throw still has a direction.
engine::Vector3 ViewForward(CharacterControl* player) {
    engine::Transform* aim = player ? player->AimTransform() : nullptr;
    return aim ? aim->forward() : engine::Vec3::forward;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

void Box::Start() { StartGame(); }

// Runs at start and again from ResetOpenBox. The lookups fill only what is still unset, but the
// body and collider are restored on each call, which undoes what PickUpBox switched off.
void Box::StartGame() {
    if (outlinable.empty())
        for (auto* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) outlinable.emplace_back(r);
    if (!m_Rg) m_Rg = GetComponent<engine::Rigidbody>();
    if (!m_Coll) m_Coll = GetComponent<engine::Collider>();
    if (!m_Anim) m_Anim = GetComponent<engine::Animator>();
    if (auto* body = m_Rg.Get()) body->SetIsKinematic(false);
    if (auto* coll = m_Coll.Get()) coll->SetEnabled(true);
}

void Box::Update() {
    timeSaveData += engine::Time::deltaTime();
    if (timeSaveData >= kSaveInterval) {
        // The pose goes into the record first, because the periodic save compares the record and
        // not the transform.
        SavePos_Rot();
        Save(true);
        timeSaveData = 0.0f;
    }
    RotateImgAds();
}

void Box::Save(bool periodic) {
    // A box never registered (index 0), or one already taken out of the registry on its way
    // out of the world, must not slip back into the saved list.
    GameController* gc = GameController::ins;
    if (!DataInGame::ins || !dataBox || dataBox->index == 0 || !gc) return;
    if (std::find(gc->listBox.begin(), gc->listBox.end(), engine::Ref<Box>(this)) == gc->listBox.end()) return;
    // The periodic path skips a record that has not changed; the direct path writes without
    // comparing.
    if (periodic) {
        if (!ChangedSinceSaved()) return;
        DataInGame::ins->AddDataBoxAtEndOfFrame(dataBox);
    } else {
        DataInGame::ins->AddDataBox(dataBox);
    }
    // Both paths take the snapshot, so a direct save also spares the next periodic one from
    // writing the same record again.
    MarkSaved();
}

// Another record object counts as changed even if its text is the same. A pose close to the saved
// one is swapped for it in the copy, so tiny movements cause no write; since the comparison is
// with the last saved pose and not the last check, a slow drift still adds up until it is saved.
bool Box::ChangedSinceSaved() const {
    if (!dataBox || savedFor_ != dataBox.get()) return true;
    // The whole record's text, so that whoever changed whatever in it, the change is seen; only
    // the pose is compared loosely.
    DataBox probe = *dataBox;
    if (DataInGame::SamePosition(probe.pos, savedPos_)) probe.pos = savedPos_;
    if (DataInGame::SameAngles(probe.rot, savedRot_)) probe.rot = savedRot_;
    return engine::JsonUtility::ToJson(probe, false) != savedText_;
}

// Text, pose and record identity must be taken together, as ChangedSinceSaved relies on all three
// belonging to the same save.
void Box::MarkSaved() {
    if (!dataBox) return;
    savedText_ = engine::JsonUtility::ToJson(*dataBox, false);
    savedPos_ = dataBox->pos;
    savedRot_ = dataBox->rot;
    savedFor_ = dataBox.get();
}

void Box::SavePos_Rot() {
    if (!dataBox) return;
    dataBox->pos = transform()->position();
    dataBox->rot = transform()->eulerAngles();
}

// ---------------------------------------------------------------------------------------------
// Filling

void Box::AddGoods() {
    // The record's goodsType and quantityCurrent must be set before this call, while quantityMax
    // is overwritten with the number of points. With 8 points and quantityCurrent 3, slots 0 to 2
    // stay empty and slots 3 to 7 get units.
    if (!dataBox) dataBox = std::make_shared<DataBox>();
    // Save ignores a box that is not in this list; the search keeps a refilled box from being
    // listed twice.
    if (GameController* gc = GameController::ins)
        if (std::find(gc->listBox.begin(), gc->listBox.end(), engine::Ref<Box>(this)) == gc->listBox.end())
            gc->listBox.emplace_back(this);
    dataPriceMarket = GameExtension::SetDataItems(dataBox->goodsType);

    // A refilled box first gives back what it still held.
    for (auto& obj : listGoodsObj)
        if (auto* go = obj.Get()) go->SetActive(false);
    listGoodsObj.clear();
    listSlotGoods.clear();

    dataBox->quantityMax = int(listPoint.size());
    // Without points both lists stay empty, and IsEmpty holds because nothing can be left of a
    // maximum of 0.
    if (dataBox->quantityMax == 0) return;

    const GoodsType type = dataBox->goodsType;
    // A fixture box holds the fixture itself, which the hand unpacks: no units to take.
    const bool fixture = IsFixtureType(type);
    const int templateId = fixture ? GameController::kNoTemplate : GameController::IdSpawnGoods(type);
    PoolingObj* pool = PoolingObj::ins;
    for (int i = 0; i < dataBox->quantityMax; ++i) {
        if (i < dataBox->quantityCurrent) {
            // Already taken out: nothing to hold. A hidden object kept here could be handed to
            // someone else by the pool while this slot still points at it.
            listGoodsObj.emplace_back(nullptr);
            listSlotGoods.push_back(GoodsType::Null);
            continue;
        }
        // The slot keeps its type even when no object follows. HasGoods asks for both, so a
        // fixture box can be not empty by count and still have no unit to give.
        listSlotGoods.push_back(type);
        if (templateId == GameController::kNoTemplate) {
            listGoodsObj.emplace_back(nullptr); // a fixture, or a type the lookup has logged
            continue;
        }
        engine::GameObject* go = pool ? pool->GetGoods(templateId) : nullptr;
        if (!go) {
            engine::Log::Error(engine::Str("Box '", name(), "': no goods object for type ", int(type), "; slot ", i,
                                           " stays without one"));
            listGoodsObj.emplace_back(nullptr);
            continue;
        }
        if (auto* goods = go->GetComponent<Goods>()) goods->ResetPos(listPoint[std::size_t(i)].Get());
        // Stays off while the unit is boxed; LandOnRack turns it on again for pets only.
        if (auto* coll = go->GetComponent<engine::Collider>()) coll->SetEnabled(false);
        if (auto* pet = go->GetComponent<NPC_Pet>()) pet->isStart = false;
        // Active before the next pass of the loop, since the pool takes hidden objects for free
        // and could hand out this one twice.
        go->SetActive(true);
        listGoodsObj.emplace_back(go);
        SetActiveGoods(go);
    }
}

// Switches only the first child, by the lid's state. The unit's root stays active, so the pool
// does not take the contents of a closed box for free. Pets are left as they are.
void Box::SetActiveGoods(engine::GameObject* goods) {
    if (!goods || !dataBox) return;
    auto* g = goods->GetComponent<Goods>();
    if (g && GameController::IsPet(g->goodsType)) return;
    if (goods->transform()->childCount() == 0) return;
    goods->transform()->GetChild(0)->gameObject()->SetActive(dataBox->statusBox == StatusBox::Open);
}

// A slot counts only with both a type and a live object; the shorter list sets the bound, so
// neither is read past its end.
bool Box::HasGoods() const {
    std::size_t n = std::min(listSlotGoods.size(), listGoodsObj.size());
    for (std::size_t i = 0; i < n; ++i)
        if (listSlotGoods[i] != GoodsType::Null && listGoodsObj[i]) return true;
    return false;
}

// Goes by the count of units taken out: 0 of 8 is a full box, 8 of 8 an empty one. A box without a
// record counts as empty.
bool Box::IsEmpty() const { return !dataBox || dataBox->quantityCurrent >= dataBox->quantityMax; }

// The lowest slot that still holds a unit. The result is 0 also when there is none, so HasGoods
// has to be asked first, as Place does.
int Box::IdGoodsInBox() const {
    std::size_t n = std::min(listSlotGoods.size(), listGoodsObj.size());
    for (std::size_t i = 0; i < n; ++i)
        if (listSlotGoods[i] != GoodsType::Null && listGoodsObj[i]) return int(i);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// In the hand

void Box::PickUp(CharacterControl* player) {
    if (!dataBox) return;
    // A value of 1 marks a box that costs a rewarded video; any other box goes straight to the
    // hand.
    if (dataBox->indexBoxRW != 1) {
        PickUpBox(player);
        return;
    }
    // The hand stays free until the video has finished: one that fails to show may never answer.
    AdsController* ads = AdsController::instance;
    if (!ads || !ads->IsRewardedVideoAvailable()) return;
    // The callback may run after the box or the player is gone, so it holds references it can test
    // instead of raw pointers.
    engine::Ref<Box> self(this);
    engine::Ref<CharacterControl> who(player);
    ads->ShowRewardedVideo(
        [self, who](bool success) {
            Box* box = self.Get();
            if (!success || !box || !box->dataBox) return;
            // Cleared before the hand is checked: if the hand is taken by then, the box stays in
            // the world and the next pick-up needs no video.
            box->dataBox->indexBoxRW = 0;
            box->ActiveVfxBox(false);
            // Watched, it is an ordinary box; it goes to the hand only if the hand is still free
            // and the box still lies in the world.
            CharacterControl* hand = who.Get();
            if (hand && !hand->goodshold && box->gameObject()->activeInHierarchy()) box->PickUpBox(hand);
            if (UIInGame::ins) UIInGame::ins->ActiveRemoveAds(0);
        },
        {}, "FreeProduct");
}

void Box::PickUpBox(CharacterControl* player) {
    if (player) player->goodshold = this;
    // Physics has to let go of the box first, or it would work against the tweens that carry it to
    // the hand.
    if (auto* coll = m_Coll.Get()) coll->SetEnabled(false);
    if (auto* body = m_Rg.Get()) body->SetIsKinematic(true);
    SetEnableOuline(false);
    engine::Transform* t = transform();
    engine::Tweens::KillTweensOf(t);
    // The parent is set before the tweens start, because they move in local space and their zero
    // is the hold point.
    if (engine::Transform* point = HoldPoint(player)) t->SetParent(point, true);
    engine::Tweens::LocalMove(t, engine::Vector3(0.0f), kPickUpSeconds);
    engine::Tweens::LocalRotate(t, engine::Vector3(0.0f), kPickUpSeconds);
    // An emptied box makes no sound, and neither does one whose goods have no species clip.
    if (!IsEmpty()) SetSound();
    if (Tutorial* tut = Tutorial::Current()) tut->TutOpenBox();
    if (UIInGame* hud = UIInGame::ins) {
        ShowButton(hud->btnThrow, true);
        ShowButton(hud->btnOpenBox, true);
    }
    if (GameController::ins) GameController::ins->EnableRackInShelves(false);
}

void Box::Throw(CharacterControl* player) {
    engine::Transform* t = transform();
    // A pick-up tween still running would go on pulling the box to local zero, which without a
    // parent is the world's origin.
    engine::Tweens::KillTweensOf(t);
    t->SetParent(nullptr, true);
    if (auto* coll = m_Coll.Get()) coll->SetEnabled(true);
    SetEnableOuline(false);
    if (auto* body = m_Rg.Get()) {
        // A kinematic body ignores forces, so this has to come before the push.
        body->SetIsKinematic(false);
        body->AddForce(ViewForward(player) * engine::Random::Range(kThrowMin, kThrowMax), engine::ForceMode::Impulse);
    }
}

void Box::OpenBox() {
    if (!dataBox) return;
    engine::Animator* lid = m_Anim.Get();
    // A box already open skips the opening movement and goes straight to the held-open pose.
    if (dataBox->statusBox == StatusBox::Open) {
        if (lid) {
            lid->SetEnabled(true);
            lid->Play("StayOpen");
        }
    } else {
        if (lid) lid->Play("OpenUp");
        dataBox->statusBox = StatusBox::Open;
    }
    // Runs after the status is set, since SetActiveGoods reads it to show or hide each unit.
    for (auto& obj : listGoodsObj) SetActiveGoods(obj.Get());
    if (Tutorial* tut = Tutorial::Current()) tut->EnableTutOpenBox(false);
}

void Box::EventStayOpen() {
    if (auto* lid = m_Anim.Get()) lid->Play("StayOpen");
}

// ---------------------------------------------------------------------------------------------
// Onto racks

bool Box::CheckPlace(const Rack* rack) const {
    // The rack's fixture has to be of the box's family. After that an empty rack takes any goods,
    // and one already in use takes only its own type.
    if (!rack || !dataBox) return false;
    const Shelves* fixture = rack->shelves.Get();
    if (!fixture || fixture->typeShelves != typeShelves) return false;
    return rack->IsEmpty() || rack->dataRack->goodsType == dataBox->goodsType;
}

// Moves at most one unit per call and returns whether one left the box.
bool Box::Place(Rack* rack) {
    if (!dataBox || dataBox->statusBox != StatusBox::Open || !CheckPlace(rack)) return false;
    bool moved = false;
    // Only a box that has a unit to give types an empty rack: a typed rack with nothing on it
    // would never be emptied again.
    if (!IsEmpty() && HasGoods() && rack->IsEmpty()) rack->SelectGoodsType(this);
    // Asked again because SelectGoodsType may just have given the rack its type. The box is tested
    // by count and by objects, as the two can differ.
    if (!rack->IsEmpty() && HasGoods() && !IsEmpty()) {
        rack->NewListGoods();
        // Reserved units and units still flying in keep their slots: only a free slot counts.
        if (rack->HasFreeSlot()) {
            int idBox = IdGoodsInBox();
            int idRack = rack->IdGoodsInRack();
            // The box's slot is cleared only after the move succeeded, so a refused unit stays in
            // the box and in the count.
            if (MoveGoodsToRack(rack, idBox, idRack)) {
                listSlotGoods[std::size_t(idBox)] = GoodsType::Null;
                listGoodsObj[std::size_t(idBox)] = nullptr;
                // Counts up, as it holds the units taken out: going from 7 to 8 of 8 makes IsEmpty
                // true, and OnEmptied follows in this same call.
                dataBox->quantityCurrent += 1;
                moved = true;
                if (DataInGame::ins) {
                    // The unit leaves the box and lands on the rack in one flush: a kill between
                    // two would lose it or count it twice.
                    engine::PlayerPrefs::FlushScope flush;
                    Save();
                    if (Shelves* fixture = rack->shelves.Get()) fixture->Save();
                }
            }
        } else if (UIInGame::ins) {
            UIInGame::ins->SpawnTxtInforWrong(kToastRackFull);
        }
    }
    // Also reached when an already empty box is used on a matching rack, so OnEmptied has to cope
    // with being called repeatedly.
    if (IsEmpty()) OnEmptied(rack);
    return moved;
}

void Box::OnEmptied(Rack* rack) {
    Tutorial* tut = Tutorial::Current();
    // While this holds, the price panel does not open from here at any step; emptying a box only
    // moves the tutorial on at steps 6 and 20.
    if (tut && tut->IsContainsKey()) {
        if (tut->numberTut == 20 || tut->numberTut == 6) tut->SetTutorial();
        return;
    }
    std::string name(GoodsTypeName(dataBox->goodsType));
    std::string key = "Save" + name;
    // The same key OpenPanelChangePrice writes, so a type whose panel has opened from here does
    // not bring it up again.
    if (engine::PlayerPrefs::HasKey(key)) return;
    OpenPanelChangePrice(rack);
}

bool Box::MoveGoodsToRack(Rack* rack, int id_Box, int id_Rack) {
    if (!rack || !dataBox || id_Box < 0 || std::size_t(id_Box) >= listGoodsObj.size()) return false;
    engine::GameObject* obj = listGoodsObj[std::size_t(id_Box)].Get();
    // The last check before anything changes: a false return leaves box and rack as they were.
    if (!obj || !rack->IsSlotFree(id_Rack)) return false;

    const GoodsType type = dataBox->goodsType;
    // The rack books the unit before it flies, with type, count, price and object, so a second
    // unit placed during the flight finds this slot taken.
    rack->listSlotGoods[std::size_t(id_Rack)] = type;
    rack->dataRack->quantityCurrent += 1;
    rack->AddPrice();
    rack->listGoodsObj[std::size_t(id_Rack)] = obj;

    // Off the box at once: a box hidden mid-flight (thrown away) would otherwise take the unit
    // out of the hierarchy, and the pool would count it as free while the rack holds it.
    engine::Transform* t = obj->transform();
    t->SetParent(nullptr, true);
    engine::Tweens::KillTweensOf(t);
    engine::Ref<engine::GameObject> unit(obj);
    engine::Ref<Rack> target(rack);
    // Two stages: straight up by kRiseHeight, then across to the slot. The slot's position is read
    // when the rise ends, not when it starts.
    engine::Tweens::MoveY(t, t->position().y + kRiseHeight, kRiseSeconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([unit, target, id_Rack, type] {
            engine::GameObject* go = unit.Get();
            Rack* r = target.Get();
            if (!go || !r) return;
            engine::Tweens::Move(go->transform(), r->SetPosGoods(id_Rack), kFlySeconds)
                .SetEase(engine::Ease::Linear)
                .OnComplete([unit, target, id_Rack, type] { LandOnRack(unit.Get(), target.Get(), id_Rack, type); });
        });
    return true;
}

void Box::LandOnRack(engine::GameObject* obj, Rack* rack, int id_Rack, GoodsType type) {
    if (!obj || !rack) return;
    // The slot may have been cleared while the unit flew (the fixture sold): then it is no
    // longer this rack's to place.
    if (id_Rack < 0 || std::size_t(id_Rack) >= rack->listGoodsObj.size() ||
        rack->listGoodsObj[std::size_t(id_Rack)].Get() != obj)
        return;
    // Pets land with their species' sound and other goods with the common placing sound.
    bool pet = GameController::IsPet(type);
    if (pet) PlayInGame(SpeciesClip(type));
    else if (MusicController::ins) PlayInGame(MusicController::ins->placeProduct);
    auto* goods = obj->GetComponent<Goods>();
    if (goods) {
        goods->ResetPos(rack->SetPointGoods(id_Rack));
        goods->dataPriceMarket = GameExtension::SetDataItems(type);
    }
    rack->SetActiveGoods(obj);
    // What follows is for pets only: the collider switched off in the box comes back, and the pet
    // enters its cage.
    if (!pet) return;
    if (auto* coll = obj->GetComponent<engine::Collider>()) coll->SetEnabled(true);
    Tutorial* tut = Tutorial::Current();
    int happiness = (tut && tut->IsContainsKey()) ? kHappinessInTutorial : kHappiness;
    // The rack's record and the pet get the same starting value, which depends on whether the
    // tutorial is running.
    rack->dataRack->idPetHappiness = happiness;
    if (auto* npcPet = obj->GetComponent<NPC_Pet>()) npcPet->EnterCage(rack, happiness);
}

void Box::OpenPanelChangePrice(Rack* rack) {
    PanelChangePrice* panel = UIInGame::ins ? UIInGame::ins->panelChangePrice.Get() : nullptr;
    if (!panel) {
        engine::Log::Info("Box: no price panel in the scene to open");
        return;
    }
    // If the panel does not open, no key is written, and the next emptying of a box of this type
    // tries again.
    if (!dataBox || !panel->Open(rack)) return;
    // Once per goods type, and only once the player has really seen the panel for it.
    std::string name(GoodsTypeName(dataBox->goodsType));
    engine::PlayerPrefs::SetString("Save" + name, name);
    engine::PlayerPrefs::Save();
}

// ---------------------------------------------------------------------------------------------
// Resetting and looks

void Box::ResetOpenBox() {
    // Comes first because it finds the animator used below and puts the body and collider back to
    // work.
    StartGame();
    if (!dataBox) return;
    engine::Animator* lid = m_Anim.Get();
    // Pets travel in an open box, so it can be placed from without OpenBox; other goods start
    // closed.
    if (GameController::IsPet(dataBox->goodsType)) {
        if (lid) lid->Play("OpenUp");
        dataBox->statusBox = StatusBox::Open;
    } else {
        if (lid) lid->Play("Close");
        dataBox->statusBox = StatusBox::Close;
    }
    for (auto& obj : listGoodsObj) SetActiveGoods(obj.Get());
}

// Hides only the units still in the box. Those moved to a rack were already dropped from the list,
// so a reset does not touch them, even in flight.
void Box::ResetData() {
    engine::Tweens::KillTweensOf(transform());
    for (std::size_t i = 0; i < listGoodsObj.size(); ++i) {
        if (i < listSlotGoods.size()) listSlotGoods[i] = GoodsType::Null;
        if (auto* go = listGoodsObj[i].Get()) go->SetActive(false);
    }
    listGoodsObj.clear();
    listSlotGoods.clear();
    timeSaveData = 0.0f;
    if (!dataBox) return;
    // The goods type outlives the reset, so AddGoods still knows what to fill in. The record is
    // overwritten in place, so whoever shares the pointer sees the blank values too.
    GoodsType keep = dataBox->goodsType;
    *dataBox = DataBox{};
    dataBox->goodsType = keep;
}

void Box::ActiveVfxBox(bool isActive) {
    if (auto* vfx = vfxBox.Get()) vfx->SetActive(isActive);
}

void Box::SetEnableOuline(bool isEnable) {
    for (auto& r : outlinable)
        if (auto* renderer = r.Get()) renderer->outline = isEnable;
}

void Box::SetSound() {
    if (dataBox) PlayInGame(SpeciesClip(dataBox->goodsType));
}

// Gives the toast id that belongs to a fixture family; -1 means there is no message, and
// TextInforBox then shows nothing.
int Box::TextInforId(TypeShelves family) {
    switch (family) {
    case TypeShelves::DryRack:
        return 6;
    case TypeShelves::Fridge:
        return 7;
    case TypeShelves::Cage:
        return 8;
    default:
        return -1;
    }
}

void Box::TextInforBox() const {
    int id = TextInforId(typeShelves);
    if (id >= 0 && UIInGame::ins) UIInGame::ins->SpawnTxtInforWrong(id);
}

// Called every frame, so it leaves early while the effect is hidden, and looks the badge up once
// as the effect's first child and keeps it.
void Box::RotateImgAds() {
    engine::GameObject* vfx = vfxBox.Get();
    if (!vfx || !vfx->activeInHierarchy() || !CharacterControl::ins) return;
    if (!imgAds) {
        if (vfx->transform()->childCount() == 0) return;
        imgAds = vfx->transform()->GetChild(0);
    }
    if (auto* badge = imgAds.Get()) badge->LookAt(CharacterControl::ins->transform()->position());
}

} // namespace Tovanix
