/*
 * Shows a candidate for cashier or cleaner and hires them for money or after a rewarded video.
 * Each enabling reads the stored hire flag: if it is set, the stored look is shown and the buttons
 * are locked, otherwise gender, skin and name are drawn anew. Both ways of hiring end in Hire,
 * which runs the static hire step of the role and then the matching save. The stored flag, not a
 * member, tells whether the post is filled, so a hire made elsewhere is noticed at the next check.
 */
#include "game/people/BtnStaff.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/TextFormat.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelService.h"
#include "game/services/AdsController.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/MusicController.h"

namespace Tovanix {

namespace {

constexpr int kToastNoMoney = 5;
constexpr const char* kKeyCashier = "SaveHireCashier";
constexpr const char* kKeyCleaner = "SaveCleaningStaff";

// A stored look outside what can be shown falls back to 0, logged.
int StoredIndex(const char* key, int count) {
    // A key that was not yet written reads as 0 and passes. With a count of 2, a stored 2 or -1 is
    // logged and replaced.
    const int v = engine::PlayerPrefs::GetInt(key, 0);
    if (v >= 0 && v < count) return v;
    engine::Log::Warning(engine::Str("Staff: stored ", key, " ", v, " is not one of the ", count, "; using 0"));
    return 0;
}

PanelService* Services() {
    UIInGame* hud = UIInGame::ins;
    return hud ? hud->panelService.Get() : nullptr;
}

void ConfirmSound() {
    if (MusicController* hub = MusicController::ins) hub->SetSoundInGame(hub->confirmMoney);
}

} // namespace

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<std::string>& BtnStaff::MaleNames() {
    static const std::vector<std::string> names = {"Noah", "George", "Oliver", "Muhammad",
                                                   "Arthur", "Leo", "Harry", "Oscar"};
    return names;
}

const std::vector<std::string>& BtnStaff::FemaleNames() {
    static const std::vector<std::string> names = {"Olivia", "Emma", "Charlotte", "Amelia", "Sophia", "Mia", "Isabella"};
    return names;
}

void BtnStaff::Awake() {
    if (engine::Button* b = btnHire.Get()) b->onClick().AddListener([this] { OnClickHire(); });
    if (engine::Button* b = btnHireFree.Get()) b->onClick().AddListener([this] { OnClickHireFree(); });
}

void BtnStaff::OnEnable() { ShowRow(); }

// An index other than 0 means the cleaner. The flag is read afresh at each call, which lets the
// video callback see a hire made while the video ran.
bool BtnStaff::Hired() const { return engine::PlayerPrefs::GetInt(index == 0 ? kKeyCashier : kKeyCleaner, 0) != 0; }

void BtnStaff::ShowRow() {
    if (Hired()) {
        // Who was hired keeps the look stored with the hire; the name shown stays as it was.
        indexGender = StoredIndex(index == 0 ? "SaveHireCashierNpc" : "SaveCleanerNpc", 2);
        indexSkin = StoredIndex(index == 0 ? "SaveHireCashierSkin" : "SaveCleanerSkin", 2);
        ActiveBtn(false);
    } else {
        indexGender = engine::Random::Range(0, 2);
        indexSkin = engine::Random::Range(0, 2);
        // Must follow the draw of the gender, from which NameNPC chooses its list.
        if (engine::Text* t = txtNameNPC.Get()) t->SetText(NameNPC());
        // An employee already about (hired from the HUD, or on its way home) keeps its look.
        GameController* gc = GameController::ins;
        if (index == 0) {
            NPCSalesperson* cashier = gc ? gc->npcSalesperson.Get() : nullptr;
            if (cashier && !cashier->gameObject()->activeSelf()) cashier->SaveData(indexGender, indexSkin);
        } else {
            NPCCleaningStaff* cleaner = gc ? gc->npcCleaningStaff.Get() : nullptr;
            if (cleaner && !cleaner->gameObject()->activeSelf()) cleaner->SaveData(indexGender, indexSkin);
            // The cleaner's look is stored for each candidate shown, before any hire; HireCleaner
            // writes the same keys again.
            engine::PlayerPrefs::SetInt("SaveCleanerNpc", indexGender);
            engine::PlayerPrefs::SetInt("SaveCleanerSkin", indexSkin);
        }
    }
    ShowPortrait();
}

// Without an image or any portrait for the gender, the picture stays as it was. A skin beyond the
// list shows the first portrait, and so does a negative one, since the cast makes it a huge
// number.
void BtnStaff::ShowPortrait() {
    engine::Image* img = imgIconNpc.Get();
    const auto& list = indexGender == 1 ? listSprMale : listSprFmale;
    if (!img || list.empty()) return;
    const std::size_t at = std::size_t(indexSkin) < list.size() ? std::size_t(indexSkin) : 0;
    img->SetSprite(list[at]);
    // Takes its size from the sprite just set, so it has to come second.
    img->SetNativeSize();
}

void BtnStaff::ActiveBtn(bool active) {
    if (engine::Button* b = btnHire.Get()) b->SetInteractable(active);
    if (engine::Button* b = btnHireFree.Get()) b->SetInteractable(active);
}

std::string BtnStaff::NameNPC() const {
    const auto& names = indexGender == 1 ? MaleNames() : FemaleNames();
    // Relies on the integer Range leaving out its upper bound: an index equal to the size would
    // lie past the list.
    return names[std::size_t(engine::Random::Range(0, int(names.size())))];
}

void BtnStaff::OnClickHire() {
    GameController* gc = GameController::ins;
    if (!gc || Hired()) return;
    // Money equal to the price is enough. A refusal returns before anything is stored or locked.
    if (gc->moneyCurrent < price) {
        if (UIInGame* hud = UIInGame::ins) {
            hud->SpawnTxtInforWrong(kToastNoMoney);
            hud->ActiveOutOfMoney();
        }
        return;
    }
    // The hire is written before the charge and both land in one flush: a kill never takes
    // the money without the hire.
    engine::PlayerPrefs::FlushScope flush;
    ActiveBtn(false);
    // Hire sets this flag again; it is written here as well so that it stands before UpdateMoney
    // takes the price.
    engine::PlayerPrefs::SetInt(index == 0 ? kKeyCashier : kKeyCleaner, 1);
    gc->UpdateMoney(-price);
    Hire();
}

void BtnStaff::OnClickHireFree() {
    AdsController* ads = AdsController::instance;
    if (!ads || Hired()) {
        if (!ads) engine::Log::Warning("Staff: no ads service for the hire video");
        return;
    }
    // The callback runs after this function has returned, when the row may be gone. The Ref then
    // tests false, where a captured raw pointer would dangle.
    engine::Ref<BtnStaff> self(this);
    ads->ShowRewardedVideo(
        [self](bool rewarded) {
            // Asked a second time because the post may have been filled, from another row or
            // screen, while the video played.
            if (!rewarded || !self || self->Hired()) return;
            if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
            engine::PlayerPrefs::FlushScope flush;
            self->ActiveBtn(false);
            self->Hire();
        },
        {}, index == 0 ? kVideoCashier : kVideoCleaner);
}

void BtnStaff::Hire() {
    if (index == 0) {
        HireCashier(indexGender, indexSkin);
        SaveCashier();
    } else {
        HireCleaner(indexGender, indexSkin);
        SaveCleaningStaff();
    }
}

// The flag is stored even if the scene has no cashier; that case only logs a warning. The look is
// handed over before SpawnSalePerson, so it is in place when the spawn runs.
void BtnStaff::HireCashier(int gender, int skin) {
    GameController* gc = GameController::ins;
    engine::PlayerPrefs::SetInt(kKeyCashier, 1);
    if (NPCSalesperson* cashier = gc ? gc->npcSalesperson.Get() : nullptr) cashier->SaveData(gender, skin);
    else engine::Log::Warning("Staff: no cashier in this scene to hire");
    if (gc) gc->SpawnSalePerson();
    if (PanelService* s = Services()) s->ActiveBtnCashier(false);
    if (InforNewDay* day = InforNewDay::ins) day->SetActiveBtnCashier(false);
}

void BtnStaff::HireCleaner(int gender, int skin) {
    GameController* gc = GameController::ins;
    engine::PlayerPrefs::SetInt(kKeyCleaner, 1);
    engine::PlayerPrefs::SetInt("SaveCleanerNpc", gender);
    engine::PlayerPrefs::SetInt("SaveCleanerSkin", skin);
    // Sets the look of a cleaner already at work too, unlike ShowRow, which leaves an active one
    // alone.
    if (NPCCleaningStaff* cleaner = gc ? gc->npcCleaningStaff.Get() : nullptr) {
        cleaner->gameObject()->SetActive(true);
        cleaner->SaveData(gender, skin);
        cleaner->ResetData();
    } else {
        engine::Log::Warning("Staff: no cleaner in this scene to hire");
    }
    if (PanelService* s = Services()) s->ActiveBtnCleaningStaff(false);
    if (InforNewDay* day = InforNewDay::ins) day->SetActiveBtnCleaner(false);
}

// Repeats the flag and the day button that HireCashier has set; what it adds is the sound and the
// Save, which falls inside the FlushScope held by the click handlers.
void BtnStaff::SaveCashier() {
    ConfirmSound();
    engine::PlayerPrefs::SetInt(kKeyCashier, 1);
    engine::PlayerPrefs::Save();
    if (InforNewDay* day = InforNewDay::ins) day->SetActiveBtnCashier(false);
}

void BtnStaff::SaveCleaningStaff() {
    ConfirmSound();
    engine::PlayerPrefs::SetInt(kKeyCleaner, 1);
    engine::PlayerPrefs::Save();
    if (InforNewDay* day = InforNewDay::ins) day->SetActiveBtnCleaner(false);
}

} // namespace Tovanix
