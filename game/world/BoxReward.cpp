/*
 * Turns a finished rewarded video into three boxes of goods. A tap asks for the video, and its
 * answer draws the three records, strikes the crate off the saved list and leaves a coroutine to
 * drop the boxes one by one. The records are the link between the two halves: they are fixed and
 * listed before the flush ends, and the coroutine just builds boxes from them. Two marks keep a
 * crate from paying twice, opened_ for this object's life and idADS, where 0 means used up.
 */
#include "game/world/BoxReward.h"

#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/services/AdsController.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/MusicController.h"
#include "game/world/PanelShop.h"
#include "game/world/PoolingObj.h"

#include <algorithm>

namespace Tovanix {

namespace {

// Takes a pointer to member, so the clip is read from the live controller at the moment of the
// call; without a controller nothing plays.
void Sound(engine::AudioClipPtr MusicController::*clip) {
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->*clip);
}

} // namespace

// The rest position is taken once, before any bobbing, so later enables have a fixed height to
// return to.
void BoxReward::Awake() {
    if (engine::GameObject* marker = boxVfx.Get()) markerRest_ = marker->transform()->localPosition();
}

void BoxReward::OnEnable() {
    engine::GameObject* marker = boxVfx.Get();
    if (!marker) return;
    engine::Transform* t = marker->transform();
    t->SetLocalPosition(markerRest_);
    bob_ = engine::Tweens::LocalMove(t, markerRest_ + engine::Vector3(0.0f, kMarkerBob, 0.0f), kMarkerBobSeconds)
               .SetEase(engine::Ease::InOutSine)
               .SetLoops(-1, engine::LoopType::Yoyo);
}

// The bob loops forever and so never finishes by itself; it has to be killed here, before OnEnable
// starts another.
void BoxReward::OnDisable() { bob_.Kill(); }

// Copies the record's fields without moving the crate: pos is kept as data, and the transform is
// left as it is.
void BoxReward::Restore(const DataBoxReward& record) {
    if (auto* marker = boxVfx.Get()) marker->SetActive(true);
    if (auto* col = m_Coll.Get()) col->SetEnabled(true);
    dataBoxReward.id = record.id;
    dataBoxReward.idADS = record.idADS;
    dataBoxReward.pos = record.pos;
}

void BoxReward::OnClickBoxReward() {
    if (opened_ || dataBoxReward.idADS == 0) return;
    // A pending video blocks further taps until it counts as stale. Asked for at 10.0 s, a tap at
    // 11.5 s is ignored, while one at 12.0 s asks again if no ad is on screen.
    if (videoPending_) {
        // Only one answer can come per show: a second show would silence the first.
        const bool stale = !AdsController::rewardAdShowing &&
                           engine::Time::realtimeSinceStartupAsDouble() - videoAskedAt_ >= kStaleVideoSeconds;
        if (!stale) return;
        engine::Log::Info("BoxReward: the last video never answered; asking for another");
    }
    AdsController* ads = AdsController::instance;
    if (!ads || !ads->IsRewardedVideoAvailable()) return;
    // Set before the show call, so that an answer arriving during that call still finds the flag
    // to clear.
    videoPending_ = true;
    videoAskedAt_ = engine::Time::realtimeSinceStartupAsDouble();
    engine::Ref<BoxReward> self(this);
    ads->ShowRewardedVideo(
        [self](bool success) {
            // The answer may come after the crate is destroyed; the Ref then yields null and the
            // answer is dropped.
            if (BoxReward* crate = self.Get()) crate->OnVideoCompleted(success);
        },
        {}, "FreeProduct");
}

void BoxReward::OnVideoCompleted(bool success) {
    videoPending_ = false;
    // The hand is left alone either way: it was free at the tap, and a box it took meanwhile
    // must stay in it.
    if (!success) return;
    if (opened_ || dataBoxReward.idADS == 0) {
        engine::Log::Info("BoxReward: a reward for a crate already opened; nothing granted");
        return;
    }
    if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
    {
        // The boxes' records and the crate's removal reach the disk together.
        engine::PlayerPrefs::FlushScope flush;
        ActiveBoxReward();
        // Must be zero before SetObjAds, which returns at once for any other value.
        dataBoxReward.idADS = 0;
        SetObjAds();
        if (DataInGame* data = DataInGame::ins) {
            auto& list = data->listDataBoxReward.dataBoxRewards;
            // The saved entry is found by id, since the list holds its own copies; an id that is
            // not listed removes nothing, and the list is saved all the same.
            auto it = std::find_if(list.begin(), list.end(), [this](const DataBoxReward& r) { return r.id == dataBoxReward.id; });
            if (it != list.end()) list.erase(it);
            data->SaveDataBoxReward();
        }
    }
    Sound(&MusicController::confirmMoney);
}

void BoxReward::ActiveBoxReward() {
    if (opened_) return;
    opened_ = true;
    if (auto* marker = boxVfx.Get()) marker->SetActive(false);
    if (auto* col = m_Coll.Get()) col->SetEnabled(false);
    ActiveOutLineBox(false);
    // All three records are made here in one go, before the coroutine is started, so that the
    // caller's flush takes them in. A slot stays null when its record could not be made, and that
    // box is skipped later.
    for (int i = 0; i < kBoxes; ++i) records_[std::size_t(i)] = MakeRecord(i);
    StartCoroutine(DelaySpawnBox());
}

void BoxReward::SetObjAds() {
    if (dataBoxReward.idADS != 0) return;
    if (auto* col = m_Coll.Get()) col->SetEnabled(false);
    if (auto* marker = boxVfx.Get()) marker->SetActive(false);
    for (const auto& look : listBoxEmpty)
        if (engine::GameObject* go = look.Get()) go->SetActive(false);
}

void BoxReward::ActiveOutLineBox(bool on) {
    for (const auto& ref : outlinablesBox)
        if (engine::Renderer* r = ref.Get()) r->outline = on;
}

// Boxes come at about 0, 0.05 and 0.10 s. The coroutine runs on the crate itself, so destroying
// the crate has to be its last step.
engine::Routine BoxReward::DelaySpawnBox() {
    SpawnTypeBox(0);
    co_await engine::WaitForSeconds{kSpawnGapSeconds};
    SpawnTypeBox(1);
    co_await engine::WaitForSeconds{kSpawnGapSeconds};
    SpawnTypeBox(2);
    // Nothing is left of the crate but its shell; the boxes already lie in the world.
    engine::Destroy(gameObject());
}

// Never returns null: an id outside the list or an empty entry falls back to the crate's own
// transform. With two points listed, id 2 drops at the crate.
engine::Transform* BoxReward::Point(int id) {
    if (id >= 0 && std::size_t(id) < listPoint.size())
        if (engine::GameObject* p = listPoint[std::size_t(id)].Get()) return p->transform();
    engine::Log::Warning(engine::Str("BoxReward: no release point ", id, "; the box drops at the crate"));
    return transform();
}

// Both lookups that can fail come before the running box number is raised, so a failed box uses up
// no number and leaves nothing in the list.
std::shared_ptr<DataBox> BoxReward::MakeRecord(int id) {
    PanelShop* shop = PanelShop::ins;
    const GoodsType type = shop ? shop->SelectGoodsType() : GoodsType::Null;
    if (type == GoodsType::Null) {
        engine::Log::Warning(engine::Str("BoxReward: no licensed product to put in box ", id, "; it is not released"));
        return nullptr;
    }
    const int templateId = GameController::IdSpawnBox(type);
    PoolingObj* pool = PoolingObj::ins;
    engine::GameObject* tmpl = (pool && templateId >= 0 && std::size_t(templateId) < pool->listBoxPref.size())
                                   ? pool->listBoxPref[std::size_t(templateId)].Get()
                                   : nullptr;
    const Box* shape = tmpl ? tmpl->GetComponent<Box>() : nullptr;
    if (!shape) return nullptr; // the lookup has logged it
    auto record = std::make_shared<DataBox>();
    record->goodsType = type;
    record->indexGoods = templateId;
    record->indexBoxRW = 0;
    // Capacity is read off the template's slot points: a template with 12 points gives a
    // quantityMax of 12.
    record->quantityMax = int(shape->listPoint.size());
    engine::Transform* point = Point(id);
    record->pos = point->position();
    record->rot = point->eulerAngles();
    if (DataInGame* data = DataInGame::ins) {
        // Raised first, then used: with sumIndexBox at 41 this box gets index 42, and the next one
        // 43.
        data->dataControllerBox.sumIndexBox += 1;
        record->index = data->dataControllerBox.sumIndexBox;
        data->AddDataBox(record);
    }
    return record;
}

void BoxReward::SpawnTypeBox(int id) {
    if (id < 0 || id >= kBoxes) return;
    std::shared_ptr<DataBox> record = records_[std::size_t(id)];
    if (!record) return;
    engine::Transform* point = Point(id);
    SpawnBox(record->indexGoods, point->gameObject(), record);
}

// Wakes a pooled box, places it, then gives it the record. The order matters: AddGoods fills the
// slots from dataBox, and SavePos_Rot needs the box already standing at its point.
void BoxReward::SpawnBox(int templateId, engine::GameObject* point, const std::shared_ptr<DataBox>& record) {
    Sound(&MusicController::dropBox);
    Sound(&MusicController::deliveryComplete);
    PoolingObj* pool = PoolingObj::ins;
    engine::GameObject* go = pool ? pool->GetBox(templateId) : nullptr;
    Box* box = go ? go->GetComponent<Box>() : nullptr;
    if (!box) {
        // Its record stays listed: the next start rebuilds the box from it.
        engine::Log::Error(engine::Str("BoxReward: no box of template ", templateId, " in the pool; box ", record->index,
                                       " comes at the next start"));
        return;
    }
    // The crate goes once the release is over: its boxes lie in the world as delivered ones do.
    GameController* gc = GameController::ins;
    go->transform()->SetParent(gc ? gc->transform() : nullptr);
    go->SetActive(true);
    go->transform()->SetPosition(point->transform()->position());
    go->transform()->SetRotation(point->transform()->rotation());
    // A pooled body may still carry the speed of its last use, which would fling the new box away
    // from its point.
    if (auto* body = go->GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(engine::Vector3(0.0f));
        body->SetAngularVelocity(engine::Vector3(0.0f));
    }
    // A pooled box may come back with the record of its last life: it takes the fresh one.
    box->dataBox = record;
    box->ActiveVfxBox(false);
    box->AddGoods();
    box->SavePos_Rot();
    if (DataInGame* data = DataInGame::ins) data->AddDataBox(record);
    box->ResetOpenBox();
}

} // namespace Tovanix
