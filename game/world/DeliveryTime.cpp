#include "game/world/DeliveryTime.h"

#include "engine/GameObject.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "game/services/AdsController.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"

#include <string>

namespace Tovanix {

namespace {

constexpr int kNotEnoughEnergy = 16;

using engine::PlayerPrefs;

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (auto* text = t.Get()) text->SetText(s);
}

} // namespace

void DeliveryTime::Awake() { ins = this; }

void DeliveryTime::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void DeliveryTime::Start() {
    engine::Ref<DeliveryTime> self(this);
    if (auto* b = btnSpeedUpAds.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickBtnSpeedUpAds();
        });
    if (auto* b = btnSpeedUp.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickBtnSpeedUp();
        });
    LoadDataItemsPurchased();
    Invoke("LoadTimeBought", kCatchUpDelay, [this] { LoadTimeBought(); });
}

void DeliveryTime::Update() {
    // The catch-up owns the queue until it hands the head over.
    if (isCheck && !catchingUp_) UpdateDeliveryTime();
}

int DeliveryTime::TimeX2Speed() const { return GameController::ins && GameController::ins->isX2Speed ? 2 : 1; }

void DeliveryTime::ShowWidget(bool on) {
    if (auto* w = imgInforDeliveryTime.Get()) w->gameObject()->SetActive(on);
}

void DeliveryTime::WriteStamp(engine::DateTime at) {
    dateTimeBought = at;
    PlayerPrefs::SetString(kStampKey, at.ToIsoString());
    // Unflushed, a quit right after a delivery would leave the queue without a stamp.
    PlayerPrefs::Save();
}

void DeliveryTime::AddDataItemsPurchased(GoodsType goodsType, float time, int energyPrice) {
    isCheck = true;
    if (itemsPurchased.itemsPurchaseds.empty()) WriteStamp(engine::WallClock::LocalNow());
    itemsPurchased.itemsPurchaseds.push_back(DataItemsPurchased{goodsType, time, energyPrice});
    SaveDataItemsPurchased();
}

void DeliveryTime::SaveDataItemsPurchased() {
    PlayerPrefs::SetString(kQueueKey, engine::JsonUtility::ToJson(itemsPurchased, true));
    PlayerPrefs::Save();
}

void DeliveryTime::LoadDataItemsPurchased() {
    const std::string text = PlayerPrefs::GetString(kQueueKey, "");
    if (text.empty()) return;
    ItemsPurchased parsed;
    if (engine::JsonUtility::FromJson(text, parsed))
        itemsPurchased = std::move(parsed);
    else
        engine::Log::Warning("DeliveryTime: the saved delivery queue cannot be read; starting with an empty one");
}

void DeliveryTime::DeliverHead() {
    const GoodsType type = itemsPurchased.itemsPurchaseds.front().goodsType;
    if (GameController* gc = GameController::ins)
        gc->SpawnBox(GameController::IdSpawnBox(type), 0);
    else
        engine::Log::Warning("DeliveryTime: no game controller to drop the box of " + std::string(GoodsTypeName(type)));
    if (!itemsPurchased.itemsPurchaseds.empty()) itemsPurchased.itemsPurchaseds.erase(itemsPurchased.itemsPurchaseds.begin());
}

void DeliveryTime::UpdateDeliveryTime() {
    auto& queue = itemsPurchased.itemsPurchaseds;
    if (queue.empty()) {
        ShowWidget(false);
        return;
    }
    if (startTimeDelivery <= 0.0f) {
        startTimeDelivery = timeDelivery = queue.front().timeDelivery;
        energy = queue.front().energy;
        SetText(txtEnergy, std::to_string(energy));
    } else if (timeDelivery <= 0.0f) {
        DeliverHead();
        PlayerPrefs::DeleteKey(kStampKey);
        startTimeDelivery = timeDelivery = 0.0f;
        SaveDataItemsPurchased();
        WriteStamp(engine::WallClock::LocalNow());
    }
    SaveTimeBought();
    SettxtQuantityPurchased();
    ShowWidget(true);
}

void DeliveryTime::SaveTimeBought() {
    if (!PlayerPrefs::HasKey(kStampKey)) return;
    timeDelivery -= engine::Time::deltaTime() * float(TimeX2Speed());
    if (auto* t = txtTimeDelivery.Get()) GameExtension::SetTimer(t, timeDelivery);
}

void DeliveryTime::SettxtQuantityPurchased() {
    const int count = int(itemsPurchased.itemsPurchaseds.size());
    if (count == 1) {
        if (auto* badge = imgQuantityPurchased.Get()) badge->gameObject()->SetActive(false);
        return;
    }
    if (auto* badge = imgQuantityPurchased.Get()) badge->gameObject()->SetActive(true);
    quantityPurchased = count;
    SetText(txtQuantityPurchased, std::to_string(quantityPurchased));
}

void DeliveryTime::LoadTimeBought() {
    auto& queue = itemsPurchased.itemsPurchaseds;
    if (queue.empty()) return;
    const engine::DateTime now = engine::WallClock::LocalNow();
    engine::DateTime stamp = now;
    if (!PlayerPrefs::HasKey(kStampKey)) {
        // Without a stamp nothing would ever count the head down: it starts now.
        engine::Log::Warning("DeliveryTime: the delivery queue has no start time; the head starts now");
        WriteStamp(now);
    } else {
        const std::string text = PlayerPrefs::GetString(kStampKey, "");
        if (auto parsed = engine::DateTime::ParseIso(text)) {
            stamp = *parsed;
        } else {
            engine::Log::Warning("DeliveryTime: the delivery start time '" + text + "' cannot be read; the head starts now");
            WriteStamp(now);
        }
    }
    dateTimeBought = stamp;
    startTimeDelivery = queue.front().timeDelivery;
    const float elapsed = float(now.SecondsSince(stamp));
    timeDelivery = queue.front().timeDelivery - elapsed * float(TimeX2Speed());
    if (auto* t = txtTimeDelivery.Get()) GameExtension::SetTimer(t, timeDelivery);
    timer = startTimeDelivery - timeDelivery;
    catchingUp_ = true;
    catchUpLeft_ = int(queue.size());
    StartCoroutine(UpgradeStartDeliveryTime());
}

engine::Routine DeliveryTime::UpgradeStartDeliveryTime() {
    auto& queue = itemsPurchased.itemsPurchaseds;
    for (;;) {
        if (queue.empty()) {
            ShowWidget(false);
            startTimeDelivery = timeDelivery = timer = 0.0f;
            PlayerPrefs::DeleteKey(kStampKey);
            PlayerPrefs::Save();
            catchingUp_ = false;
            co_return;
        }
        ShowWidget(true);
        startTimeDelivery = queue.front().timeDelivery;
        if (catchUpLeft_ > 0 && timer >= queue.front().timeDelivery) {
            timer -= queue.front().timeDelivery;
            --catchUpLeft_;
            DeliverHead();
            SaveDataItemsPurchased();
            SettxtQuantityPurchased();
            co_await engine::WaitForSeconds{kCatchUpStep};
            continue;
        }
        // An order bought during the catch-up was not waiting while the game was closed.
        const float credited = catchUpLeft_ > 0 ? timer : 0.0f;
        isCheck = true;
        startTimeDelivery = timeDelivery = queue.front().timeDelivery - credited;
        energy = queue.front().energy;
        SetText(txtEnergy, std::to_string(energy));
        // The head's own start, so a second restart credits the absence once, not twice.
        WriteStamp(engine::WallClock::LocalNow().AddSeconds(-double(credited) / double(TimeX2Speed())));
        timer = 0.0f;
        catchingUp_ = false;
        SettxtQuantityPurchased();
        co_return;
    }
}

void DeliveryTime::OnClickBtnSpeedUp() {
    auto& queue = itemsPurchased.itemsPurchaseds;
    if (queue.empty() || catchingUp_) return; // nothing to deliver, nothing to pay
    energy = queue.front().energy;
    GameController* gc = GameController::ins;
    if (!gc || gc->energyCurrent < energy) {
        if (UIInGame* hud = UIInGame::ins) {
            hud->SpawnTxtInforWrong(kNotEnoughEnergy);
            hud->ActiveOutOfEnergy();
        }
        return;
    }
    const int price = energy;
    SpeedUp();
    gc->UpdateEnergy(-price);
    Tutorial* tut = Tutorial::Current();
    if (tut && tut->numberTut == 19) tut->SetTutorial();
}

void DeliveryTime::OnClickBtnSpeedUpAds() {
    if (itemsPurchased.itemsPurchaseds.empty() || catchingUp_) return;
    AdsController* ads = AdsController::instance;
    if (!ads) {
        engine::Log::Warning("DeliveryTime: no ads service for an instant delivery");
        return;
    }
    engine::Ref<DeliveryTime> self(this);
    ads->ShowRewardedVideo(
        [self](bool rewarded) {
            DeliveryTime* d = self.Get();
            if (!rewarded || !d) return;
            if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
            d->SpeedUp();
        },
        {}, "InstantDelivery");
}

void DeliveryTime::SpeedUp() {
    auto& queue = itemsPurchased.itemsPurchaseds;
    if (queue.empty() || catchingUp_) return;
    DeliverHead();
    const std::vector<DataItemsPurchased> rest = queue;
    PlayerPrefs::DeleteKey(kStampKey);
    queue.clear();
    startTimeDelivery = timeDelivery = 0.0f;
    SaveDataItemsPurchased();
    for (const DataItemsPurchased& o : rest) {
        AddDataItemsPurchased(o.goodsType, o.timeDelivery, o.energy);
        SaveDataItemsPurchased();
    }
}

} // namespace Tovanix
