/*
 * Drives the store's day from one clock. While isNewDay is set, Update advances and saves
 * currentTime, and the garbage, boost offers, VIP guest and waiting notice hang on it. At closing
 * time EndDay puts up the strip whose button opens the report, and ResetDay raises the day index,
 * sets the clock back and clears the once-a-day flags. The reminders share that one strip, so the
 * latest call decides its line. Progress is kept in PlayerPrefs, from which Start picks up a day
 * left half way.
 */
#include "game/world/InforNewDay.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TextFormat.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCGift.h"
#include "game/people/NPCMascot.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelService.h"
#include "game/people/StoreEmployee.h"
#include "game/services/AdsController.h"
#include "game/services/GameProgressEvents.h"
#include "game/world/BoxReward.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/ui/valiMoney.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"
#include "game/world/PanelShop.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Sky.h"
#include "game/world/TypeShelves.h"
#include "game/world/Shelves.h"

#include <cmath>
#include <cstdio>

namespace Tovanix {

namespace {

void SetShown(engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

template <class T>
void SetShown(const engine::Ref<T>& ref, bool shown) {
    if (auto* c = ref.Get()) c->gameObject()->SetActive(shown);
}

template <class T>
bool IsShown(const engine::Ref<T>& ref) {
    // An empty reference counts as hidden. Only the object's own flag is read, so a hidden parent
    // does not matter.
    auto* c = ref.Get();
    return c && c->gameObject()->activeSelf();
}

void SetInteractable(const engine::Ref<engine::Button>& button, bool on) {
    if (auto* b = button.Get()) b->SetInteractable(on);
}

// Takes a pointer to the member, not the clip, so the hub is checked for null before its clip is
// read.
void PlaySound(engine::AudioClipPtr MusicController::*clip) {
    if (auto* hub = MusicController::ins) hub->SetSoundInGame(hub->*clip);
}

} // namespace

void InforNewDay::Awake() { ins = this; }

void InforNewDay::OnDestroy() {
    // An instance that has since been replaced must not clear its successor's pointer.
    if (ins == this) ins = nullptr;
}

std::string InforNewDay::GetTimeOfDayString(float timeInSeconds) {
    // Converting a NaN or infinity to int is undefined, so such a time reads as 00:00.
    if (!std::isfinite(timeInSeconds)) timeInSeconds = 0.0f;
    int hours = int(timeInSeconds / 3600.0f);
    // For 34200 s the hours are 9, the remainder is 1800 s and the minutes are 30, giving "09:30".
    // Hours do not wrap, so 90000 s reads "25:00".
    int minutes = int(std::fmod(timeInSeconds, 3600.0f) / 60.0f);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", hours, minutes);
    return buf;
}

void InforNewDay::SetNewDay() {
    // The index counts from zero, so index 0 is shown as "Day 1".
    if (auto* t = txtNewDay.Get()) t->SetText("Day " + std::to_string(indexNewDay + 1));
}

void InforNewDay::SetTxtInforEndDay(int id) {
    // An id outside the list falls back to the day-over line instead of leaving the strip blank.
    if (id < 0 || id >= int(listObjInfor.size())) id = kLineDayOver;
    for (int i = 0; i < int(listObjInfor.size()); ++i) SetShown(listObjInfor[std::size_t(i)].Get(), i == id);
    // The report is for a day that is over: its button goes with that line alone.
    SetShown(btnEndDay, id == kLineDayOver && IsEndDay());
}

void InforNewDay::ShowStrip(bool show) { SetShown(panelInforEndDay.Get(), show); }

// Game seconds in this frame. With timeConfig at 1, a real second is a game minute, so a 0.02 s
// frame adds 1.2 game seconds.
float InforNewDay::FrameGameSeconds() const { return engine::Time::deltaTime() * 60.0f * timeConfig; }

bool InforNewDay::TutorialComplete() const {
    Tutorial* tut = Tutorial::Current();
    // With no tutorial present this is false, which keeps the timed events in Update off.
    return tut && tut->tutComplete != 0;
}

bool InforNewDay::CashierOnDuty() const {
    GameController* gc = GameController::ins;
    return gc && IsShown(gc->npcSalesperson);
}

bool InforNewDay::CleanerOnDuty() const {
    GameController* gc = GameController::ins;
    return gc && IsShown(gc->npcCleaningStaff);
}

int InforNewDay::CalendarDaysBetween(const engine::DateTime& earlier, const engine::DateTime& later) {
    // Both times are cut to midnight first, so 23:50 to 00:10 the next day counts as 1. Rounding
    // absorbs a day that is an hour short or long.
    double seconds = later.Date().SecondsSince(earlier.Date());
    return int(std::lround(seconds / 86400.0));
}

// ---------------------------------------------------------------------------------------------
// Start

void InforNewDay::Start() {
    if (auto* b = btnEndDay.Get()) b->onClick().AddListener([this] { OnClickEndDay(); });
    for (auto* ref : {&btnHireCleaner_1, &btnHireCleaner_2, &btnHireCleaner_3})
        if (auto* b = ref->Get()) b->onClick().AddListener([this] { OnClickHireCleaner(); });
    if (auto* b = btnHireCashier.Get()) b->onClick().AddListener([this] { OnClickHireCashier(); });

    // The index is loaded before SetNewDay and the calls below, which depend on it.
    indexNewDay = engine::PlayerPrefs::GetInt("SaveIndexNewDay", 0);
    startTime = currentTime = engine::PlayerPrefs::GetFloat("SaveTimeNewDay", kStartOfDaySeconds);
    // The upper bound is exclusive, so the guest's hour is 9 to 17.
    timeSpawnVIPGuest = engine::Random::Range(9, 18);
    SetNewDay();
    // A saved clock past opening means the day was under way, so it runs on at once. A clock
    // exactly at opening waits for isNewDay to be set elsewhere.
    if (currentTime > kStartOfDaySeconds) isNewDay = true;
    if (indexNewDay == 1) isInterDay2 = true;
    NPCGift::ResumeDay();
    if (Sky::ins) Sky::ins->SetSky();
    CheckWelcomeBack();
}

// "StarterPack" keeps the day of the year for whoever reads it; the gap itself is measured on
// the calendar date stored beside it, so the last days of December and the first of January
// count as the neighbours they are.
void InforNewDay::CheckWelcomeBack() {
    static const std::string kDayKey = "StarterPack";
    static const std::string kDateKey = "StarterPackDate";
    engine::DateTime today = engine::WallClock::LocalNow().Date();

    int gap = 0;
    bool known = false;
    if (engine::PlayerPrefs::HasKey(kDateKey)) {
        auto last = engine::DateTime::ParseIso(engine::PlayerPrefs::GetString(kDateKey));
        if (last) {
            gap = CalendarDaysBetween(*last, today);
            known = true;
        } else {
            engine::Log::Warning("InforNewDay: unreadable last start date '" +
                                 engine::PlayerPrefs::GetString(kDateKey) + "', using the day of the year");
        }
    }
    if (!known && engine::PlayerPrefs::HasKey(kDayKey)) {
        // Only the day of the year is known: take it as the latest such day not after today.
        int last = engine::PlayerPrefs::GetInt(kDayKey);
        // On day 3 of the year with day 360 stored, the gap is -357. Adding the previous year's
        // 365 days makes it 8, the true count from 26 December to 3 January.
        gap = today.DayOfYear() - last;
        if (gap < 0) {
            auto newYear = engine::DateTime::FromCivil(today.Year(), 1, 1);
            auto prevNewYear = engine::DateTime::FromCivil(today.Year() - 1, 1, 1);
            int prevYearDays = (newYear && prevNewYear) ? CalendarDaysBetween(*prevNewYear, *newYear) : 365;
            gap += prevYearDays;
        }
        known = true;
    }
    // A gap of 0 is the same day and 1 is the day after, so the offer needs at least one whole day
    // missed.
    if (known && gap > 1) {
        if (UIInGame::ins && UIInGame::ins->panelWelcomePack) UIInGame::ins->panelWelcomePack->OpenPanel();
        else engine::Log::Info("InforNewDay: welcome-back offer due, but there is no offer panel");
    }
    // Stored only after the gap is worked out; written earlier, today would be compared with
    // itself and the gap would be 0.
    engine::PlayerPrefs::SetInt(kDayKey, today.DayOfYear());
    engine::PlayerPrefs::SetString(kDateKey, today.ToIsoString());
}

// ---------------------------------------------------------------------------------------------
// Every frame

void InforNewDay::Update() {
    // One step is used for the whole frame, so the store clock and the pet clock advance by the
    // same amount.
    const float step = FrameGameSeconds();
    const bool tutDone = TutorialComplete();
    GameController* gc = GameController::ins;

    if (tutDone) {
        // The pet clock runs once the tutorial is done, even while the store's day stands still.
        currentTimePet += step;
        SpawnBoxReward();
        SetTimeInter();
    }

    if (isNewDay) {
        currentTime += step;
        // Written every frame so that a restart resumes near the moment of leaving.
        engine::PlayerPrefs::SetFloat("SaveTimeNewDay", currentTime);
        if (tutDone) {
            // Fires in the frame where the clock enters a new period. With a period of 3600 s,
            // going from 35990 to 36010 moves the quotient from 9 to 10. A frame that skips
            // several periods still makes one call.
            if (int(currentTime / kGarbagePeriodSeconds) > int((currentTime - step) / kGarbagePeriodSeconds) && gc)
                gc->CheckSpawnGarbage();
            ActiveBtnX2Speed();
            ActiveBtnCustomer();
            VIPGuest();
            ShowInforCustomerWaitTooLong();
        }
    }

    // Not a single shot: with the clock standing past closing this runs every frame, so EndDay can
    // change its line when the last shopper is done. It stops once ResetDay sets the clock back.
    if (currentTime >= kEndOfDaySeconds) {
        if (UIInGame::ins) {
            SetShown(UIInGame::ins->btnX2Speed, false);
            SetShown(UIInGame::ins->btnCustomer, false);
        }
        EndDay();
        isNewDay = false;
    }

    if (auto* t = txtTimeCurrent.Get())
        t->SetText(GetTimeOfDayString(currentTime) + (currentTime < kNoonSeconds ? " AM" : " PM"));

    // From the second day on, the employee is hidden only while cleaner and cashier are both on
    // duty.
    if (indexNewDay >= 1 && gc && gc->storeEmployee)
        SetShown(gc->storeEmployee, !(CleanerOnDuty() && CashierOnDuty()));
}

void InforNewDay::SpawnBoxReward() {
    realTime += engine::Time::deltaTime();
    if (realTime < kRewardCrateSeconds) return;
    // Restarted before the checks below, so an attempt that finds something missing waits out the
    // full period. The timer counts real seconds, not game time.
    realTime = 0.0f;
    GameController* gc = GameController::ins;
    DataInGame* data = DataInGame::ins;
    if (!gc || !data) return;
    // At most one crate is added this way: while a crate record exists, a due reward is a goods
    // box instead, if CheckShowBoxRW agrees.
    if (data->listDataBoxReward.dataBoxRewards.empty()) {
        engine::GameObject* tmpl = gc->boxRewardPref.Get();
        if (!tmpl) {
            engine::Log::Warning("InforNewDay: no reward crate template");
            return;
        }
        engine::Vector3 pos{engine::Random::Range(-10.0f, -9.5f), -0.2f, engine::Random::Range(-6.5f, -4.0f)};
        engine::GameObject* crate = engine::Instantiate(tmpl, pos, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        DataBoxReward record;
        // The list is empty in this branch, so the id comes out as 1.
        record.id = int(data->listDataBoxReward.dataBoxRewards.size()) + 1;
        record.idADS = 1;
        record.pos = pos;
        // The crate and the list get the same values, so the object in the scene matches its saved
        // record.
        if (auto* reward = crate ? crate->GetComponent<BoxReward>() : nullptr) reward->dataBoxReward = record;
        data->AddDataBoxReward(record);
    } else if (gc->CheckShowBoxRW()) {
        GoodsType type = PanelShop::ins ? PanelShop::ins->SelectGoodsType() : GoodsType::Null;
        gc->SpawnBox(gc->IdSpawnBox(type), 1);
    }
}

void InforNewDay::SetTimeInter() {
    if (indexNewDay < 1) return;
    UIInGame* hud = UIInGame::ins;
    // A notice counting down, or waiting for the action that shows its ad, holds the clock: the
    // next 120 s start when the HUD re-arms.
    if (hud && hud->isBreakTimeInter) return;
    timeInter += engine::Time::deltaTime();
    if (timeInter < kInterNoticeSeconds) return;
    // Restarted even when no ad is ready, so the next try comes a full wait later and not on the
    // next frame.
    timeInter = 0.0f;
    if (hud && AdsController::instance && AdsController::instance->IsInterAdAvailable()) hud->ShowBreakTime();
}

void InforNewDay::ActiveBtnX2Speed() {
    // isX2Speed here means that today's offer is over, not that the boost is running. The offer
    // starts at index 3, shown as "Day 4".
    if (indexNewDay <= 2 || isX2Speed || !UIInGame::ins) return;
    auto* button = UIInGame::ins->btnX2Speed.Get();
    if (!button) return;
    if (currentTime > kStartOfDaySeconds && currentTime < kNoonSeconds) {
        // A nonzero value means the boost has been taken, so the offer goes away.
        if (engine::PlayerPrefs::GetInt("SaveX2Speed", 0) != 0) {
            button->gameObject()->SetActive(false);
        } else {
            button->gameObject()->SetActive(true);
            bool usedFree = engine::PlayerPrefs::HasKey("SaveFirstTimeX2Speed");
            engine::Transform* t = button->transform();
            // Children 1 and 2 are alternatives: the second marks the free first use and gives way
            // once its key exists. The count check guards the access to index 2.
            if (t->childCount() > 2) {
                t->GetChild(1)->gameObject()->SetActive(usedFree);
                t->GetChild(2)->gameObject()->SetActive(!usedFree);
            }
        }
    } else {
        button->gameObject()->SetActive(false);
        // Once the morning window has passed, this latch keeps the method from touching the button
        // until ResetDay clears it.
        isX2Speed = true;
    }
}

void InforNewDay::ActiveBtnCustomer() {
    if (isCustomer || indexNewDay < 3 || currentTime <= GetTimeOfDay(9, 0)) return;
    if (UIInGame::ins) SetShown(UIInGame::ins->btnCustomer, engine::PlayerPrefs::GetInt("SaveX2Customer", 0) == 0);
    // The button is decided once a day, on the first frame after nine; later frames leave it
    // alone.
    isCustomer = true;
}

void InforNewDay::VIPGuest() {
    GameController* gc = GameController::ins;
    if (isVIPGuest || !gc || currentTime <= float(timeSpawnVIPGuest) * 3600.0f) return;
    // The guest comes when money is 100 or less, or on odd indexes from 5 up, such as 5 and 7.
    // Returning here does not set the latch, so if money drops to 100 later in the day the guest
    // can still come.
    if (gc->moneyCurrent > 100.0f && !(indexNewDay >= 4 && indexNewDay % 2 == 1)) return;
    int templates = PoolingObj::ins ? int(PoolingObj::ins->listNPC.size()) : 0;
    gc->SpawnNPC(1, engine::Random::Range(0, templates), true);
    isVIPGuest = true;
}

void InforNewDay::ShowInforCustomerWaitTooLong() {
    if (!IsActivePanelEndDay()) return;
    timeCustomerWait += engine::Time::deltaTime();
    if (timeCustomerWait < kCustomerWaitSeconds) return;
    // Restarted whatever the checks below find, so the notice can come at most once per period.
    timeCustomerWait = 0.0f;
    CheckOut* checkout = CheckOut::ins;
    if (indexNewDay < 1 || !checkout || checkout->isCheckOut || !checkout->isWait) return;
    bool someoneQueued = false;
    for (auto& slot : checkout->listSlotsNPC) someoneQueued = someoneQueued || bool(slot);
    if (!someoneQueued) return;
    // The hire button is usable only when no cashier is on duty already.
    SetActiveBtnCashier(!CashierOnDuty());
    ShowStrip(true);
    SetTxtInforEndDay(kLineCustomersWaiting);
}

// ---------------------------------------------------------------------------------------------
// End of day and reminders

void InforNewDay::EndDay() {
    // The report is up: the strip that opened it stays away until the next day.
    if (UIInGame::ins && IsShown(UIInGame::ins->panelEndDay)) return;
    // A shopper still carrying goods holds back the day-over line, and with it the report button
    // that SetTxtInforEndDay shows only for that line.
    SetTxtInforEndDay(CheckEndDay() ? kLineStillShopping : kLineDayOver);
    ShowStrip(true);
    if (UIInGame::ins) SetShown(UIInGame::ins->salePerson.Get(), false);
    // While the gate in IsActivePanelEndDay is closed, tutorial panels would share the screen with
    // the strip, so they are hidden.
    if (!IsActivePanelEndDay())
        if (Tutorial* tut = Tutorial::Current())
            for (auto& panel : tut->listPanelTut) SetShown(panel.Get(), false);
}

bool InforNewDay::CheckEndDay() const {
    GameController* gc = GameController::ins;
    if (!gc) return false;
    for (auto& ref : gc->listNPCInStore)
        if (NPC* npc = ref.Get())
            for (auto& item : npc->inventory)
                if (item.quantity != 0) return true;
    return false;
}

// Despite the name, no panel is looked at: this tells whether tutorial progress permits the
// strip's notices. Step 36 blocks them, while 0 and 37 let them through, provided the "Tutorials"
// key is 1.
bool InforNewDay::IsActivePanelEndDay() const {
    Tutorial* tut = Tutorial::Current();
    // The live tutorial's step wins over the saved one, which serves only when no tutorial is
    // present.
    int step = tut ? tut->numberTut : engine::PlayerPrefs::GetInt("SaveNumberTut", 0);
    return engine::PlayerPrefs::GetInt("Tutorials", 0) == 1 && (step == 0 || step > 36);
}

void InforNewDay::DirtyStoreReminder() {
    if (!IsActivePanelEndDay() || indexNewDay < 1) return;
    GameController* gc = GameController::ins;
    bool dirty = false;
    if (gc)
        for (auto& pile : gc->listGarbage) dirty = dirty || bool(pile);
    if (dirty) {
        ShowStrip(true);
        // The added 1 makes the alternative line reachable, as the upper bound is exclusive.
        SetTxtInforEndDay(engine::Random::Range(kLineDirtyStore, kLineDirtyStoreAlt + 1));
    } else {
        // A clean store takes the strip down whichever reminder had put it up.
        ShowStrip(false);
    }
}

void InforNewDay::HappyPetReminder() {
    GameController* gc = GameController::ins;
    bool unhappy = false;
    if (gc) {
        for (auto& ref : gc->listRack) {
            Rack* rack = ref.Get();
            if (!rack || !rack->dataRack || !rack->shelves) continue;
            if (rack->shelves->typeShelves != TypeShelves::Cage) continue;
            bool holdsPet = false;
            for (auto& obj : rack->listGoodsObj) holdsPet = holdsPet || bool(obj);
            // A happiness of 69 raises the reminder and 70 does not. An empty cage is passed over,
            // so its stored value has no effect.
            if (holdsPet && rack->dataRack->idPetHappiness < 70) unhappy = true;
        }
    }
    ShowStrip(unhappy);
    if (unhappy) SetTxtInforEndDay(kLineUnhappyPet);
}

void InforNewDay::ActivePanelHireCashier() {
    if (indexNewDay < 1 || isHireCashier) return;
    if (currentTime < kStartOfDaySeconds || currentTime > GetTimeOfDay(7, 0)) return;
    if (CheckOut::ins && CheckOut::ins->isCheckOut) return;
    if (CashierOnDuty() || CleanerOnDuty()) return;
    if (UIInGame::ins && UIInGame::ins->panelHireCashier) UIInGame::ins->panelHireCashier->ActivePanel();
    // Set even if there was no panel to open, so the offer is tried once a day; ResetDay clears
    // it.
    isHireCashier = true;
}

// ---------------------------------------------------------------------------------------------
// New day

void InforNewDay::ResetDay() {
    GameController* gc = GameController::ins;
    int satisfied = 0;
    // The finished day is reported first: the events need the old index and the customer count
    // from the report, and the index is raised further down.
    if (UIInGame::ins && UIInGame::ins->panelEndDay) satisfied = UIInGame::ins->panelEndDay->dataEndDay.satisfiedCustomers;
    GameProgressEvents::LogCustomerInDay(indexNewDay, satisfied);
    GameProgressEvents::LogUserPassedDay(indexNewDay);

    if (gc) {
        gc->statusStore = 0;
        gc->SetStatusStore();
    }

    indexNewDay += 1;
    engine::PlayerPrefs::SetInt("SaveIndexNewDay", indexNewDay);
    SetNewDay();

    // The clock stays at opening until isNewDay is set again, so the new day does not begin to run
    // here.
    isNewDay = false;
    startTime = currentTime = kStartOfDaySeconds;
    engine::PlayerPrefs::SetFloat("SaveTimeNewDay", kStartOfDaySeconds);

    // The boosts end with the day on disk too: written before the day record's save, which
    // flushes them with the new day index, so a crash cannot bring yesterday's boosts back.
    engine::PlayerPrefs::SetInt("SaveX2Speed", 0);
    engine::PlayerPrefs::SetInt("SaveX2Customer", 0);
    if (gc) {
        gc->dataEndDay = DataEndDay{};
        gc->SaveDataEndDay(); // flushes what the new day wrote before it too
    }
    // These latches let each offer and the guest happen once a day; left set, they would not come
    // back on the new day.
    isX2Speed = isCustomer = isVIPGuest = isHireCashier = false;

    if (UIInGame::ins) {
        SetShown(UIInGame::ins->btnX2Speed, false);
        SetShown(UIInGame::ins->btnCustomer, false);
    }
    if (gc) SetShown(gc->npcMascot, false);

    timeSpawnVIPGuest = engine::Random::Range(9, 18);
    ShowStrip(false);
    if (Sky::ins) Sky::ins->SetSky();
}

void InforNewDay::ActiveNPCGift() {
    int idGift = engine::PlayerPrefs::GetInt("IdGift", 0) + 1;
    // The saved id cycles 1, 2, 3, 4, 0. Ids 0 and 1 give a count of 2, the others 3.
    if (idGift > 4) idGift = 0;
    engine::PlayerPrefs::SetInt("IdGift", idGift);
    numberAppearNpcGift = idGift >= 2 ? 3 : 2;
    GameController* gc = GameController::ins;
    // A gift character already out keeps its skin; only one brought out now gets SetSkin.
    if (indexNewDay >= 1 && gc && gc->npcGift && !IsShown(gc->npcGift)) {
        gc->npcGift->gameObject()->SetActive(true);
        gc->npcGift->SetSkin();
    }
}

void InforNewDay::ActiveValiMoney() {
    GameController* gc = GameController::ins;
    if (indexNewDay < 2 || !gc) return;
    for (auto* ref : {&gc->valiMoney1, &gc->valiMoney2})
        if (*ref && !IsShown(*ref)) SetShown(*ref, true);
}

// ---------------------------------------------------------------------------------------------
// The strip's buttons

void InforNewDay::OnClickEndDay() {
    if (!IsEndDay()) {
        engine::Log::Info("InforNewDay: the day is not over before 21:00; no report yet");
        return;
    }
    PanelEndDay* panel = UIInGame::ins ? UIInGame::ins->panelEndDay.Get() : nullptr;
    if (!panel) {
        engine::Log::Warning("InforNewDay: no end-of-day report in the scene");
        return;
    }
    // A second press while the report is open must not load and open it again.
    if (panel->gameObject()->activeSelf()) return;
    PlaySound(&MusicController::endDay);
    if (CharacterControl::ins) CharacterControl::ins->isClickUI = true;
    panel->gameObject()->SetActive(true);
    panel->LoadData(0);
    panel->OpenPanel();
    ShowStrip(false);
}

void InforNewDay::OnClickHireCleaner() {
    if (!AdsController::instance) {
        engine::Log::Warning("InforNewDay: no ads service for the cleaner's video");
        return;
    }
    // The video's result arrives later, so the callback holds a Ref and tests it before use
    // instead of relying on this object still being there.
    engine::Ref<InforNewDay> self(this);
    AdsController::instance->ShowRewardedVideo(
        [self](bool ok) {
            if (ok && self) self->HireCleaner();
        },
        {}, "BuyCleaningStaff");
}

void InforNewDay::HireCleaner() {
    if (UIInGame::ins) {
        UIInGame::ins->ActiveRemoveAds(0);
        if (UIInGame::ins->panelService) UIInGame::ins->panelService->ActiveBtnCleaningStaff(false);
    }
    GameController* gc = GameController::ins;
    if (gc && gc->npcCleaningStaff) {
        NPCCleaningStaff* cleaner = gc->npcCleaningStaff.Get();
        // The cleaner is switched on before its saved choice is written back and its state reset.
        cleaner->gameObject()->SetActive(true);
        cleaner->SaveData(engine::PlayerPrefs::GetInt("SaveCleanerNpc", 0),
                          engine::PlayerPrefs::GetInt("SaveCleanerSkin", 0));
        cleaner->ResetData();
    }
    // Stored apart from the character, so the hire is recorded even when the scene has no cleaner.
    engine::PlayerPrefs::SetInt("SaveCleaningStaff", 1);
    SetActiveBtnCleaner(false);
}

void InforNewDay::OnClickHireCashier() {
    if (!AdsController::instance) {
        engine::Log::Warning("InforNewDay: no ads service for the cashier's video");
        return;
    }
    engine::Ref<InforNewDay> self(this);
    AdsController::instance->ShowRewardedVideo(
        [self](bool ok) {
            if (ok && self) self->HireCashier();
        },
        {}, "BuyHireCashier");
}

void InforNewDay::HireCashier() {
    GameController* gc = GameController::ins;
    if (UIInGame::ins) UIInGame::ins->ActiveRemoveAds(0);
    // The hire is put in the cashier's record before SpawnSalePerson is called.
    if (gc && gc->npcSalesperson) gc->npcSalesperson->SaveData(1, 0);
    if (UIInGame::ins && UIInGame::ins->panelService) UIInGame::ins->panelService->ActiveBtnCashier(false);
    if (gc) gc->SpawnSalePerson();
    engine::PlayerPrefs::SetInt("SaveHireCashier", 1);
    SetInteractable(btnHireCashier, false);
}

void InforNewDay::SetActiveBtnCashier(bool active) { SetInteractable(btnHireCashier, active); }

void InforNewDay::SetActiveBtnCleaner(bool active) {
    SetInteractable(btnHireCleaner_1, active);
    SetInteractable(btnHireCleaner_2, active);
    SetInteractable(btnHireCleaner_3, active);
}

bool InforNewDay::SetTimeDay(float hours) const {
    float period = hours * 3600.0f;
    // True in the frame where the store clock crosses a multiple of the given hours, which must be
    // above zero. With 2 hours, going from 14390 to 14410 moves the quotient from 1 to 2. The
    // earlier time is rebuilt from this frame's step, so ask after Update has moved the clock.
    return int((currentTime - FrameGameSeconds()) / period) < int(currentTime / period);
}

bool InforNewDay::SetTimeDayForPet(float hours) const {
    float period = hours * 3600.0f;
    // The same test on the pet clock, which ResetDay does not set back, so its periods run on
    // across days.
    return int((currentTimePet - FrameGameSeconds()) / period) < int(currentTimePet / period);
}

} // namespace Tovanix
