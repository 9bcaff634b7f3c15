#include "game/world/DeliveryTime.h"

#include "engine/GameObject.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "game/services/AdsController.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"

#include <algorithm>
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
    // The text has four digits of year: a time outside them would never read back.
    static const engine::DateTime first = *engine::DateTime::FromCivil(1, 1, 1);
    static const engine::DateTime last = *engine::DateTime::FromCivil(9999, 12, 31, 23, 59, 59, 999);
    if (at < first || at > last) {
        const engine::DateTime kept = std::clamp(at, first, last);
        engine::Log::Warning("DeliveryTime: a delivery start time beyond the years 1 to 9999 is stored as " +
                             kept.ToIsoString());
        at = kept;
    }
    dateTimeBought = at;
    PlayerPrefs::SetString(kStampKey, at.ToIsoString());
    // Unflushed, a quit right after a delivery would leave the queue without a stamp.
    PlayerPrefs::Save();
    if (onUnflushedWrite) onUnflushedWrite();
}

void DeliveryTime::AddDataItemsPurchased(GoodsType goodsType, float time, int energyPrice) {
    AddDataItemsPurchased(std::vector<DataItemsPurchased>{{goodsType, time, energyPrice}});
}

void DeliveryTime::AddDataItemsPurchased(const std::vector<DataItemsPurchased>& orders) {
    if (orders.empty()) return;
    PlayerPrefs::FlushScope flush; // the first order's stamp with the order
    isCheck = true;
    auto& queue = itemsPurchased.itemsPurchaseds;
    if (queue.empty()) WriteStamp(engine::WallClock::LocalNow());
    queue.insert(queue.end(), orders.begin(), orders.end());
    SaveDataItemsPurchased();
}

void DeliveryTime::SaveDataItemsPurchased() {
    PlayerPrefs::SetString(kQueueKey, engine::JsonUtility::ToJson(itemsPurchased, true));
    PlayerPrefs::Save();
    if (onUnflushedWrite) onUnflushedWrite();
}

void DeliveryTime::LoadDataItemsPurchased() {
    // Paid orders that cannot be read wait aside; the queue goes on with what could be.
    PlayerPrefs::FlushScope flush;
    ItemsPurchased parsed;
    DataInGame::StoredRead r = DataInGame::ReadStored(kQueueKey, parsed, "DeliveryTime: the delivery queue");
    if (r.state == DataInGame::Stored::Read) itemsPurchased = std::move(parsed);
    if (r.keptAside) SaveDataItemsPurchased();
}

void DeliveryTime::DeliverHead() {
    const GoodsType type = itemsPurchased.itemsPurchaseds.front().goodsType;
    if (GameController* gc = GameController::ins)
        gc->SpawnBox(GameController::IdSpawnBox(type), 0);
    else
        engine::Log::Warning("DeliveryTime: no game controller to drop the box of " + std::string(GoodsTypeName(type)));
    if (onUnflushedWrite) onUnflushedWrite();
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
        // The box, the shorter queue and the next order's stamp reach the disk in one flush: a
        // kill between them would deliver the order again at the next start.
        PlayerPrefs::FlushScope flush;
        DataInGame::BoxSaveBatch boxes;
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
    if (stamp > now) {
        // The clock was set back: the time ahead was never waited, and counting it would make
        // the order wait longer than its own time.
        engine::Log::Warning(engine::Str("DeliveryTime: the delivery start time ", stamp.ToIsoString(), " lies ",
                                         stamp.SecondsSince(now), " s in the future; the head counts from now"));
        stamp = now;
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

bool DeliveryTime::CatchUpDue() const {
    const auto& queue = itemsPurchased.itemsPurchaseds;
    return !queue.empty() && catchUpLeft_ > 0 && timer >= queue.front().timeDelivery;
}

void DeliveryTime::CatchUpStep(int due) {
    auto& queue = itemsPurchased.itemsPurchaseds;
    // However many orders the frame brings, their boxes, the queue and the head's start reach
    // the disk in one flush, each list written once.
    PlayerPrefs::FlushScope flush;
    DataInGame::BoxSaveBatch boxes;
    double credited = 0.0;
    for (int i = 0; i < due && CatchUpDue(); ++i) {
        timer -= queue.front().timeDelivery;
        credited += queue.front().timeDelivery;
        --catchUpLeft_;
        DeliverHead();
    }
    SaveDataItemsPurchased();
    // The stamp moves on by what was credited, so a kill before the catch-up ends does not
    // credit the closed time again at the next start.
    if (queue.empty()) PlayerPrefs::DeleteKey(kStampKey);
    else WriteStamp(dateTimeBought.AddSeconds(credited / double(TimeX2Speed())));
    SettxtQuantityPurchased();
}

engine::Routine DeliveryTime::UpgradeStartDeliveryTime() {
    auto& queue = itemsPurchased.itemsPurchaseds;
    int due = 1; // the first box comes at once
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
        if (CatchUpDue()) {
            CatchUpStep(due);
            const double sent = engine::Time::timeAsDouble();
            co_await engine::WaitForSeconds{kCatchUpStep};
            // One box per 0.02 s of play: a long frame brings several, not one per frame.
            const double waited = engine::Time::timeAsDouble() - sent;
            due = std::max(1, int(waited / double(kCatchUpStep) + 1e-3));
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
    // Charged in the same flush as the box: a kill never takes the energy without the box.
    PlayerPrefs::FlushScope flush;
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
    // One flush for the box and the queue, and each list written once however long the queue:
    // the orders behind the head stay queued and the next starts its full time from now.
    PlayerPrefs::FlushScope flush;
    DataInGame::BoxSaveBatch boxes;
    DeliverHead();
    startTimeDelivery = timeDelivery = 0.0f;
    if (queue.empty()) {
        PlayerPrefs::DeleteKey(kStampKey);
    } else {
        isCheck = true;
        WriteStamp(engine::WallClock::LocalNow());
    }
    SaveDataItemsPurchased();
}

} // namespace Tovanix
