#pragma once
// The delivery queue: every bought box is one order, first in first out. Only the head counts
// down, in play time (twice as fast under the speed boost); when it is due one box drops into the
// delivery area. The queue and the head's wall-clock start ("StartTimeBought", ISO-8601 local
// time) are saved, so the time the game was closed is caught up 0.05 s after the scene starts.
// The head can be delivered at once for its energy price or for a rewarded video.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/WallClock.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/world/GoodsType.h"
#include "game/world/ItemsPurchased.h"

#include <functional>
#include <vector>

namespace Tovanix {

class DeliveryTime : public engine::Component {
    ENGINE_COMPONENT(DeliveryTime)

    static constexpr const char* kQueueKey = "SaveDataItemsPurchased";
    static constexpr const char* kStampKey = "StartTimeBought";
    static constexpr float kCatchUpDelay = 0.05f; // after the scene starts
    static constexpr float kCatchUpStep = 0.02f;  // between two boxes of the catch-up

    // Set at creation, cleared when the component is destroyed.
    static inline DeliveryTime* ins = nullptr;

    float startTimeDelivery = 0.0f; // the head's countdown as started; 0 while no head runs
    float timeDelivery = 0.0f;      // the head's remaining seconds
    float timer = 0.0f;             // seconds still to credit during the catch-up
    int quantityPurchased = 0;
    engine::Ref<engine::Text> txtTimeDelivery;
    engine::Ref<engine::Text> txtQuantityPurchased;
    engine::Ref<engine::Text> txtEnergy;
    engine::Ref<engine::Image> imgQuantityPurchased;
    engine::Ref<engine::Image> imgInforDeliveryTime; // the whole widget
    engine::Ref<engine::Button> btnSpeedUpAds;
    engine::Ref<engine::Button> btnSpeedUp;
    engine::DateTime dateTimeBought; // the head's start as last read or written
    ItemsPurchased itemsPurchased;
    bool isCheck = false; // the per-frame countdown runs once set
    float totalTime = 0.0f; // not read
    int energy = 0;         // the running head's energy price

    // Runs after each change a delivery makes to the store (a box dropped, the queue or the
    // stamp written), before the step's one flush. Tests end the game there: a kill at any of
    // these moments must keep every order whole.
    std::function<void()> onUnflushedWrite;

    void AddDataItemsPurchased(GoodsType goodsType, float time, int energy);
    // Several orders at the back of the queue (a bought cart): the queue is written once.
    void AddDataItemsPurchased(const std::vector<DataItemsPurchased>& orders);
    void SaveDataItemsPurchased();
    void LoadDataItemsPurchased();
    void LoadTimeBought();
    void UpdateDeliveryTime();
    void SaveTimeBought();
    int TimeX2Speed() const;
    void SpeedUp();
    void OnClickBtnSpeedUp();
    void OnClickBtnSpeedUpAds();
    void SettxtQuantityPurchased();
    engine::Routine UpgradeStartDeliveryTime();

    // True from the start-up catch-up's first step until it hands the head to the countdown.
    bool isCatchingUp() const { return catchingUp_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void DeliverHead();
    // The catch-up may credit the head: it was waiting when the game closed and is due.
    bool CatchUpDue() const;
    // Delivers up to `due` orders the catch-up credits, in one flush.
    void CatchUpStep(int due);
    void WriteStamp(engine::DateTime at);
    void ShowWidget(bool on);

    bool catchingUp_ = false;
    int catchUpLeft_ = 0; // orders queued before the restart that the catch-up may still credit
};

} // namespace Tovanix
