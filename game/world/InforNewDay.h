#pragma once
// The game day: the day counter, the clock from 06:00 to 21:00, its factor, the end of the day and
// the reset into the next, and the day's timed events (boost buttons, VIP guest, garbage, reward
// crates, the interstitial notice, the morning hire offer) with the one-line information strip.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/WallClock.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace Tovanix {

class InforNewDay : public engine::Component {
    ENGINE_COMPONENT(InforNewDay)

    static constexpr float kStartOfDaySeconds = 21600.0f; // 06:00
    static constexpr float kEndOfDaySeconds = 75600.0f;   // 21:00
    static constexpr float kNoonSeconds = 43200.0f;
    static constexpr float kGarbagePeriodSeconds = 28800.0f; // piles at 08:00 and 16:00
    static constexpr float kRewardCrateSeconds = 100.0f;
    static constexpr float kInterNoticeSeconds = 120.0f;
    static constexpr float kCustomerWaitSeconds = 10.0f;
    static constexpr float kDefaultTimeConfig = 5.0f;

    // Lines of the information strip.
    enum InforLine {
        kLineDayOver = 0,
        kLineStoreClosed = 1,
        kLineStillShopping = 2,
        kLineDirtyStore = 3,
        kLineDirtyStoreAlt = 4,
        kLineUnhappyPet = 5,
        kLineCustomersWaiting = 6,
    };

    // Set at creation, cleared when the day clock is destroyed.
    static inline InforNewDay* ins = nullptr;

    int indexNewDay = 0; // 0-based; the HUD shows it plus 1
    engine::Ref<engine::Text> txtNewDay;
    engine::Ref<engine::Text> txtTimeCurrent;
    engine::Ref<engine::GameObject> panelInforEndDay; // the information strip
    float startTime = kStartOfDaySeconds;
    float currentTime = kStartOfDaySeconds; // seconds since midnight
    bool isNewDay = false;   // the clock is running
    bool isInterDay2 = false; // an interstitial is due at the first action of day index 1
    engine::Ref<engine::Button> btnEndDay;
    engine::Ref<engine::Button> btnHireCleaner_1;
    engine::Ref<engine::Button> btnHireCleaner_2;
    engine::Ref<engine::Button> btnHireCleaner_3;
    engine::Ref<engine::Button> btnHireCashier;
    std::vector<engine::Ref<engine::GameObject>> listObjInfor; // the strip's lines, one shown at a time
    float currentTimePet = kStartOfDaySeconds;
    float realTime = 0.0f;
    int timeSpawnVIPGuest = 9; // the hour after which today's VIP guest comes
    float timeCustomerWait = 0.0f;
    float timeConfig = kDefaultTimeConfig; // game seconds per real second, divided by 60
    float timeInter = 0.0f; // seconds of play toward the next interstitial notice; held while one runs
    bool isX2Speed = false;     // today's speed-boost window is over
    bool isCustomer = false;    // today's customer-boost button was handled
    bool isVIPGuest = false;    // today's VIP guest has come
    bool isHireCashier = false; // today's morning hire offer was shown
    int numberAppearNpcGift = 0;

    bool IsEndDay() const { return currentTime >= kEndOfDaySeconds; }
    static float GetTimeOfDay(int hour, int minute) { return float(hour * 3600 + minute * 60); }
    // "HH:MM" of the whole hours and minutes.
    static std::string GetTimeOfDayString(float timeInSeconds);
    void SetNewDay();
    // Shows line `id` alone; an id outside the list shows line 0.
    void SetTxtInforEndDay(int id);

    void EndDay();
    bool CheckEndDay() const;
    bool IsActivePanelEndDay() const;
    void DirtyStoreReminder();
    void HappyPetReminder();
    void ActivePanelHireCashier();
    void ResetDay();
    void ActiveNPCGift();
    void ActiveValiMoney();

    void OnClickEndDay();
    void OnClickHireCleaner();
    void OnClickHireCashier();
    void SetActiveBtnCashier(bool active);
    void SetActiveBtnCleaner(bool active);

    // True when the day clock (the pet clock) crossed a multiple of `hours` in this frame.
    bool SetTimeDay(float hours) const;
    bool SetTimeDayForPet(float hours) const;

    // Whole calendar days from `earlier` to `later`, by their dates (the time of day is ignored).
    static int CalendarDaysBetween(const engine::DateTime& earlier, const engine::DateTime& later);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    float FrameGameSeconds() const;
    bool TutorialComplete() const;
    bool CashierOnDuty() const;
    bool CleanerOnDuty() const;
    void ShowStrip(bool show);
    void CheckWelcomeBack();
    void SpawnBoxReward();
    void SetTimeInter();
    void ActiveBtnX2Speed();
    void ActiveBtnCustomer();
    void VIPGuest();
    void ShowInforCustomerWaitTooLong();
    void HireCleaner();
    void HireCashier();
};

} // namespace Tovanix
