/*
 * Keeps the shop's shared state (wallet, energy, level, open or closed sign, boosts, customer cap)
 * and spawns customers, boxes, fixtures, litter, cash and effects from the templates in
 * PoolingObj. Awake publishes the instance and reads the price catalogue and store status, then
 * Start restores the other saved values and reapplies boosts and hired staff. Each frame Update
 * runs the spawn timers, ends boosts at closing time and switches the map objects. Boxes, fixtures
 * and litter take a pooled object, place it, give it a fresh record and hand that record to
 * DataInGame. Boosts and litter both change numberNPCMax, the cap that SpawnTimers obeys.
 */
#include "game/world/GameController.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/Utilities/Common/RandomExtension.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCGift.h"
#include "game/people/NPCMascot.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/StoreEmployee.h"
#include "game/services/AdsController.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelLevelUp.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/ui/UIMoney.h"
#include "game/ui/VFX.h"
#include "game/ui/valiMoney.h"
#include "game/world/Box.h"
#include "game/world/DataInGame.h"
#include "game/world/Garbage.h"
#include "game/world/Goods.h"
#include "game/world/Hand.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>

namespace Tovanix {

namespace {

constexpr float kCustomerSpawnSeconds = 1.5f;
constexpr float kMapCheckSeconds = 0.5f;
// Each pile also takes one customer off numberNPCMax, so this limits how far litter can lower the
// cap.
constexpr int kMaxGarbage = 5;
constexpr int kGarbageDraws = 32; // the floor covers the drawing area; this only stops a bad scene

// Takes a pointer to the clip member rather than the clip, so the member is read only once the hub
// is known to exist. Callers need no check of their own.
void PlaySound(engine::AudioClipPtr MusicController::*clip) {
    if (auto* hub = MusicController::ins) hub->SetSoundInGame(hub->*clip);
}

// Null while there is no HUD or the HUD has no tutorial, so callers test the result before reading
// a step number.
Tutorial* TheTutorial() { return UIInGame::ins ? UIInGame::ins->tutorial.Get() : nullptr; }

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (auto* t = text.Get()) t->SetText(std::move(value));
}

// A wallet amount stored under `key`, by value whichever numeric type it was stored as; nullopt
// when absent. What is not a finite number of at least 0 is kept aside and reads 0, with a log
// line: a wallet is never emptied in silence.
std::optional<double> StoredAmount(const char* key) {
    std::optional<engine::PrefValue> raw = engine::PlayerPrefs::GetRaw(key);
    if (!raw) return std::nullopt;
    double value = 0.0;
    if (auto* f = std::get_if<float>(&*raw)) value = *f;
    else if (auto* i = std::get_if<int>(&*raw)) value = *i;
    else {
        DataInGame::KeepAside(key, engine::Str("GameController: the wallet's \"", key, "\""),
                              "an amount must be a number; read as 0");
        // Returns 0 and not nullopt: Start takes nullopt for a first run and would pay out the
        // starting amount in place of a damaged one.
        return 0.0;
    }
    // The finite test comes first because NaN compares false with everything and would pass the
    // test for negative amounts.
    if (!std::isfinite(value) || value < 0.0) {
        DataInGame::KeepAside(key, engine::Str("GameController: the wallet's \"", key, "\""),
                              "not a finite amount of at least 0; read as 0");
        return 0.0;
    }
    return value;
}

} // namespace

GameController::GameController() = default;
GameController::GameController(const GameController& other) = default;
GameController::~GameController() = default;

// InforNewDay stands before GameController because Start below calls into it for the store status
// and the hire buttons.
void GameController::ApplyStartOrder(engine::Scene& scene) {
    scene.SetStartOrder({"Sky", "InforNewDay", "GameController", "DataInGame"});
}

// A type not listed here, Null included, counts as not a pet, so a new pet type has to be added to
// the list.
bool GameController::IsPet(GoodsType goodsType) {
    switch (goodsType) {
    case GoodsType::BicolorCat:
    case GoodsType::Chihuahua:
    case GoodsType::Husky:
    case GoodsType::CoonCat:
    case GoodsType::LykoiCat:
    case GoodsType::ShibaInu:
    case GoodsType::SphynxCat:
    case GoodsType::Capybara:
    case GoodsType::RedPanda:
    case GoodsType::Rabbit:
    case GoodsType::Panda:
    case GoodsType::MountainDog:
    case GoodsType::SheepDog:
    case GoodsType::Pug:
    case GoodsType::RagdollCat:
        return true;
    default:
        return false;
    }
}

std::string GameController::MoneyText(float money) {
    // The cast drops the cents and the number of digits picks the form: 12.99 shows as "$12",
    // while 9.5 has one whole digit and shows as "$9.50". Only the text loses the cents, not the
    // wallet.
    long whole = std::isfinite(money) ? long(money) : 0L;
    std::string digits = std::to_string(whole);
    if (digits.size() >= 2) return "$" + digits;
    char buf[32];
    std::snprintf(buf, sizeof buf, "$%.2f", double(money));
    return buf;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void GameController::Awake() {
    ins = this;
    // A catalogue that was set before Awake is kept, and the file is not read.
    if (!dataPriceGoods) {
        // Read before any start step, so every later lookup sees the whole catalogue.
        dataPriceGoods = std::make_shared<DataPriceGoods>();
        dataPriceGoods->LoadFromFile(DataPriceGoods::DefaultPath());
    }
    // Has to be known before Start, whose SetStatusStore call applies it ahead of the other saved
    // values.
    statusStore = engine::PlayerPrefs::GetInt("SaveStatusStore", 0);
}

void GameController::OnDestroy() {
    // Cleared only if it still points here, so a controller that has already taken the slot over
    // is not lost when an older one goes away.
    if (ins == this) ins = nullptr;
}

void GameController::Start() {
    using engine::PlayerPrefs;
    HideBannerAd();
    SetStatusStore();
    LoadDataEndDay();

    levelStore = PlayerPrefs::GetInt("SaveLevel", 1);
    indexExpansionStore = PlayerPrefs::GetInt("SaveExpansionStore", 0);
    exp = PlayerPrefs::GetFloat("SaveExp", 0.0f);
    SetExpansionStore(indexExpansionStore);

    // Whatever the wallet had to set aside flushes with the wallet it starts from.
    {
        PlayerPrefs::FlushScope flush;
        if (std::optional<double> money = StoredAmount("SaveMoney")) {
            if (std::holds_alternative<int>(*PlayerPrefs::GetRaw("SaveMoney")))
                engine::Log::Warning(engine::Str("GameController: \"SaveMoney\" is stored as an int; read as ", *money));
            moneyCurrent = float(*money);
            // A change of 0 rounds the loaded amount to cents, shows it and writes it back. It
            // stays under the limit for the floating amount, so loading shows none.
            UpdateMoney(0.0f);
        } else {
            // No stored amount means a first run. The starting money goes through the normal
            // change, which saves it, so the next start finds the key and takes the other branch.
            UpdateMoney(kFirstRunMoney);
        }
        if (std::optional<double> energy = StoredAmount("SaveEnergy")) {
            // Energy is whole: a fraction or more than an int holds is not a value this game wrote.
            const double whole = std::floor(std::min(*energy, double(INT32_MAX)));
            // A stored 12.5 reads as 12 and 3e9 as 2147483647. Both differ from what was stored
            // and are kept aside, while 12.0 stored as a float loses nothing and only gets a log
            // line. The limit is applied before the cast to int, which could not hold the larger
            // number.
            if (whole != *energy)
                DataInGame::KeepAside("SaveEnergy", "GameController: the wallet's \"SaveEnergy\"",
                                      engine::Str("energy is whole; read as ", whole));
            else if (std::holds_alternative<float>(*PlayerPrefs::GetRaw("SaveEnergy")))
                engine::Log::Warning(engine::Str("GameController: \"SaveEnergy\" is stored as a float; read as ", whole));
            energyCurrent = int(whole);
            UpdateEnergy(0);
        } else {
            UpdateEnergy(kFirstRunEnergy);
        }
    }

    if (UIInGame::ins) UIInGame::ins->SetExp(0);
    SetText(UIInGame::ins ? UIInGame::ins->txtLvCurrent : engine::Ref<engine::Text>{},
            "store lv" + std::to_string(levelStore));

    if (DataInGame::ins) DataInGame::ins->LoadDataProductPurchased();

    // Saved boosts are restored through the same handlers as a click, so speed, clock, cap and the
    // flags that CheckBoostEnds looks at are set in one place.
    if (PlayerPrefs::GetInt("SaveX2Speed", 0) == 1) OnClickX2Speed();
    // Both branches set the cap outright. This has to come before any pile is spawned, because
    // SpawnGarbage subtracts from the value it finds.
    if (PlayerPrefs::GetInt("SaveX2Customer", 0) == 1) OnClickX2CustomerNPC();
    else numberNPCMax = kCustomerCap;

    if (PlayerPrefs::GetInt("SaveHireCashier", 0) == 1) {
        if (npcSalesperson)
            npcSalesperson->SaveData(PlayerPrefs::GetInt("SaveHireCashierNpc", 0),
                                     PlayerPrefs::GetInt("SaveHireCashierSkin", 0));
        SpawnSalePerson();
        if (InforNewDay::ins) InforNewDay::ins->SetActiveBtnCashier(false);
    }
    if (PlayerPrefs::GetInt("SaveCleaningStaff", 0) == 1) {
        if (NPCCleaningStaff* cleaner = npcCleaningStaff.Get()) {
            cleaner->gameObject()->SetActive(true);
            cleaner->SaveData(PlayerPrefs::GetInt("SaveCleanerNpc", 0), PlayerPrefs::GetInt("SaveCleanerSkin", 0));
            cleaner->ResetData();
        }
        if (InforNewDay::ins) InforNewDay::ins->SetActiveBtnCleaner(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Wallet, level, store status

void GameController::UpdateMoney(float money) {
    // A bad amount from anywhere must not wipe the wallet or make it infinite.
    if (!std::isfinite(money)) {
        engine::Log::Error(engine::Str("UpdateMoney: refused a change of ", money, "; the wallet stays at ",
                                       moneyCurrent));
        return;
    }
    const float before = moneyCurrent;
    // Summed in whole cents: a float wallet that adds each amount as it comes drifts from the
    // cents it was paid (2000 sales of 2.49 come to 8 cents too many).
    const double cents = std::round(double(moneyCurrent) * 100.0) + std::round(double(money) * 100.0);
    // A wallet of 10.00 and a sale of 2.49 give 1000 + 249 = 1249 cents, so 12.49. Each side is
    // rounded on its own, so a change of less than half a cent, such as 0.004, adds nothing.
    moneyCurrent = float(cents / 100.0);
    // The sum in double can go beyond the range of a float. The wallet then stays at the largest
    // float instead of becoming infinite.
    if (!std::isfinite(moneyCurrent)) moneyCurrent = std::numeric_limits<float>::max();
    // A charge larger than the wallet leaves 0 and no debt, and nothing tells the caller, so a
    // price has to be compared with moneyCurrent beforehand. The negated test also turns a
    // negative zero into a plain one.
    if (!(moneyCurrent > 0.0f)) moneyCurrent = 0.0f;
    if (UIInGame::ins) SetText(UIInGame::ins->txtMoneyCurrent, MoneyText(moneyCurrent));
    // Receives the change as asked for, not as applied: a charge of 8 on a wallet of 5 reports -8,
    // 5 and 0. It runs before the new amount is stored.
    if (onMoneyChanged) onMoneyChanged(money, before, moneyCurrent);
    engine::PlayerPrefs::SetFloat("SaveMoney", moneyCurrent);
    engine::PlayerPrefs::Save();
    // Gains up to 0.05 show no floating amount, which also keeps the zero change at start-up
    // quiet. Charges show one whatever their size.
    if (money > 0.05f || money < 0.0f) SpawnUIMoney(money);
}

void GameController::UpdateEnergy(int energy) {
    // The result is held between 0 and INT32_MAX. Spending more than there is leaves 0 without an
    // error, so callers compare first, as DeliveryTime::OnClickBtnSpeedUp does.
    long sum = long(energyCurrent) + long(energy);
    energyCurrent = int(std::clamp<long>(sum, 0L, long(INT32_MAX)));
    if (UIInGame::ins) SetText(UIInGame::ins->txtEnergyCurrent, std::to_string(energyCurrent));
    engine::PlayerPrefs::SetInt("SaveEnergy", energyCurrent);
    engine::PlayerPrefs::Save();
}

void GameController::UpdateLevelStore() {
    // Experience starts again from 0, and what was earned beyond the level is not carried over.
    // Level and experience are saved before the panel opens, so quitting while it is showing does
    // not lose the level.
    exp = 0.0f;
    levelStore += 1;
    engine::PlayerPrefs::SetInt("SaveLevel", levelStore);
    engine::PlayerPrefs::SetFloat("SaveExp", 0.0f);
    engine::PlayerPrefs::Save();
    if (UIInGame::ins) {
        SetText(UIInGame::ins->txtLvCurrent, "store lv" + std::to_string(levelStore));
        if (PanelLevelUp* panel = UIInGame::ins->panelLevelUp.Get()) {
            panel->gameObject()->SetActive(true);
            panel->OpenPanel();
        }
    }
    PlaySound(&MusicController::levelUp);
}

// Applies the value already in statusStore and does not toggle it, so the caller sets the field
// first. 1 is open, and anything else is treated as closed and stored as 0.
void GameController::SetStatusStore() {
    Tutorial* tut = TheTutorial();
    InforNewDay* day = InforNewDay::ins;
    if (statusStore == 1) {
        if (tut && tut->numberTut == 11) tut->SetTutorial();
        PlaySound(&MusicController::openShop);
        if (auto* sign = board.Get()) sign->transform()->SetEulerAngles({0.0f, -90.0f, 0.0f});
        if (day) {
            // Lets SpawnTimers send shoppers. The closing branch leaves it as it is, which is why
            // SpawnNPC checks statusStore itself.
            day->isNewDay = true;
            day->ActivePanelHireCashier();
            if (auto* strip = day->panelInforEndDay.Get()) strip->SetActive(false);
        }
        // Looked up after ActivePanelHireCashier has run, so that an offer now on screen is not
        // joined by the tutorial panel.
        bool offerShowing = false;
        if (UIInGame::ins)
            if (PanelHireCashier* offer = UIInGame::ins->panelHireCashier.Get())
                offerShowing = offer->gameObject()->activeSelf();
        if (!offerShowing && tut && tut->idCacheTut != 0) tut->SetActivePanelTut(tut->idCacheTut);
    } else {
        PlaySound(&MusicController::closeShop);
        // While tutComplete is 0, closing leaves the end-of-day strip and the tutorial panel as
        // they are.
        if (tut && tut->tutComplete != 0) {
            if (day) {
                if (auto* strip = day->panelInforEndDay.Get()) strip->SetActive(true);
                day->SetTxtInforEndDay(InforNewDay::kLineStoreClosed);
            }
            // Index 0 stands for no remembered panel, here as in the opening branch. The upper
            // bound is checked as well because the number indexes the list directly.
            int id = tut->idCacheTut;
            if (id > 0 && id < int(tut->listPanelTut.size()))
                if (auto* panel = tut->listPanelTut[std::size_t(id)].Get()) panel->SetActive(false);
        }
        if (auto* sign = board.Get()) sign->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});
        statusStore = 0;
    }
    engine::PlayerPrefs::SetInt("SaveStatusStore", statusStore);
}

void GameController::SetExpansionStore(int id) {
    indexExpansionStore = id;
    engine::PlayerPrefs::SetInt("SaveExpansionStore", id);
    // Element i of listWall belongs to expansion i, and just the matching one is shown. An id
    // outside the list hides them all.
    for (int i = 0; i < int(listWall.size()); ++i)
        if (auto* wall = listWall[std::size_t(i)].Get()) wall->SetActive(i == id);
}

// ---------------------------------------------------------------------------------------------
// Boosts

void GameController::OnClickX2Speed() {
    // CheckBoostEnds takes these values back at the end of the day, so anything more this boost
    // changes needs its counterpart there. DeliveryTime reads isX2Speed too and counts its orders
    // down twice as fast.
    if (InforNewDay::ins) InforNewDay::ins->timeConfig = 10.0f;
    speedNpc = 6.0f;
    isX2Speed = true;
    engine::PlayerPrefs::SetInt("SaveX2Speed", 1);
}

void GameController::OnClickX2CustomerNPC() {
    if (auto* mascot = npcMascot.Get()) mascot->gameObject()->SetActive(true);
    numberNPCMax = kCustomerCapBoosted;
    engine::PlayerPrefs::SetInt("SaveX2Customer", 1);
    isX2Customer = true;
}

int GameController::GarbageOnFloor() const {
    // Counts the references that still lead to a pile. Entries of piles that are gone may remain,
    // so the size of the list can be larger than this.
    return int(std::count_if(listGarbage.begin(), listGarbage.end(), [](const engine::Ref<Garbage>& g) { return bool(g); }));
}

void GameController::CheckBoostEnds() {
    InforNewDay* day = InforNewDay::ins;
    // Runs every frame but does nothing until the day's clock reaches closing time. Each boost
    // clears its own flag, so its values are put back once and not on every later frame.
    if (!day || day->currentTime < kEndOfDaySeconds) return;
    if (isX2Speed) {
        speedNpc = 2.0f;
        day->timeConfig = InforNewDay::kDefaultTimeConfig;
        isX2Speed = false;
    }
    if (isX2Customer) {
        // Back to the normal cap, less what the piles still lying on the floor take from it.
        numberNPCMax = std::max(0, kCustomerCap - GarbageOnFloor());
        isX2Customer = false;
    }
}

// ---------------------------------------------------------------------------------------------
// The day's record and the ads

void GameController::SaveDataEndDay() {
    engine::PlayerPrefs::SetString("SaveDataEndDay", engine::JsonUtility::ToJson(dataEndDay, true));
    engine::PlayerPrefs::Save();
}

void GameController::LoadDataEndDay() {
    engine::PlayerPrefs::FlushScope flush;
    // Read into a local record, so a failed read leaves dataEndDay untouched. When there is no
    // usable record and nothing unreadable either, nothing is written.
    DataEndDay stored;
    DataInGame::StoredRead r = DataInGame::ReadStored("SaveDataEndDay", stored, "GameController: the day report");
    if (r.state == DataInGame::Stored::Read) dataEndDay = stored;
    // Unusable: the scene's record stands and is what the key holds from now on.
    else if (r.state == DataInGame::Stored::Unreadable) SaveDataEndDay();
}

void GameController::ShowBannerAd() {
    if (AdsController::instance) AdsController::instance->ShowBannerAd();
}

void GameController::HideBannerAd() {
    if (AdsController::instance) AdsController::instance->HideBannerAd();
}

// There is one cashier object, switched on and off, so hiring never creates a second one.
void GameController::SpawnSalePerson() {
    NPCSalesperson* cashier = npcSalesperson.Get();
    if (!cashier) return;
    if (cashier->gameObject()->activeSelf()) {
        cashier->BackToWork(); // a hire while it walks home keeps it on duty
        return;
    }
    // Placed before it is switched on, so it does not appear for a moment where it last stood. The
    // flags below are cleared because the same object may still carry them from its last shift.
    cashier->transform()->SetPosition({-7.0f, 0.0f, 0.0f});
    cashier->gameObject()->SetActive(true);
    cashier->isWalk = false;
    cashier->isWorking = false;
    cashier->isGoHome = false;
}

// ---------------------------------------------------------------------------------------------
// Every frame

void GameController::Update() {
#ifdef PETSHOP_DEV_TOOLS
    if (engine::Input::GetKeyDown(engine::KeyCode::P))
        if (auto* scene = engine::SceneManager::GetActiveScene()) engine::SceneManager::LoadScene(scene->name());
#endif
    SpawnTimers();
    CheckBoostEnds();
    SetActiveMap();
}

void GameController::SpawnTimers() {
    int templates = PoolingObj::ins ? int(PoolingObj::ins->listNPC.size()) : 0;
    if (templates == 0) return;
    const float dt = engine::Time::deltaTime();
    if (InforNewDay::ins && InforNewDay::ins->isNewDay && numberNPC < numberNPCMax) {
        // Stands still while the shop is full and is not reset. If the cap is reached at 0.9 s,
        // the next customer comes 0.6 s after a place is free again.
        timerSpawnNpc += dt;
        if (timerSpawnNpc >= kCustomerSpawnSeconds) {
            SpawnNPC(0, engine::Random::Range(0, templates), true);
            // Set to 0 and not reduced by the interval, so a very long frame brings one customer
            // and not a burst.
            timerSpawnNpc = 0.0f;
        }
    }
    // Passers-by have a timer of their own that looks at neither the customer cap nor the opening
    // of the store.
    timerPedestrian += dt;
    if (timerPedestrian >= cooldownPedestrian) {
        SpawnNPC(0, engine::Random::Range(0, templates), false);
        timerPedestrian = 0.0f;
    }
}

void GameController::SetActiveMap() {
    // The position is checked twice a second, which is enough for switching scenery and saves
    // touching the whole list each frame.
    timeMap += engine::Time::deltaTime();
    if (timeMap < kMapCheckSeconds) return;
    timeMap = 0.0f;
    if (!CharacterControl::ins) return;
    engine::Vector3 p = CharacterControl::ins->transform()->position();
    // Both coordinates have to be above -4: a player at x 0, z 0 is inside and the map objects are
    // hidden, while x -5, z 2 is outside and they are shown.
    bool inside = p.x > -4.0f && p.z > -4.0f;
    for (auto& obj : lisObjInMap)
        if (auto* go = obj.Get()) go->SetActive(!inside);
}

// ---------------------------------------------------------------------------------------------
// Spawning and registries

void GameController::SpawnNPC(int idNpcVip, int id, bool isCheck) {
    // Raised on each call, even one that finds no body, so a later arrival gets a higher number in
    // UpgradePriority.
    priorityNPC += 1;
    PoolingObj* pool = PoolingObj::ins;
    engine::GameObject* body = pool ? pool->GetNPC(id) : nullptr;
    if (!body) {
        engine::Log::Warning("GameController: no customer body " + std::to_string(id) + " to spawn");
        return;
    }
    if (!listPointSpawnNPC.empty()) {
        // Shuffling and taking the first gives a random point. The member list itself is
        // reordered, so nothing may depend on its order. With an empty list the body stays where
        // the pool left it.
        Utilities::Common::RandomExtension::Shuffle(listPointSpawnNPC);
        if (auto* point = listPointSpawnNPC.front().Get()) body->transform()->SetPosition(point->transform()->position());
    }
    body->transform()->SetParent(transform());
    body->SetActive(true);
    NPC* npc = body->GetComponent<NPC>();
    if (!npc) {
        engine::Log::Warning("GameController: customer body " + std::to_string(id) + " has no NPC");
        return;
    }
    npc->idNpcVip = idNpcVip;
    npc->NPCGetComponent();
    if (isCheck) {
        // A shopper counts itself in Init unless it is a pedestrian: say so first.
        npc->isPedestrian = false;
        // With the store closed the shopper skips Init, so it takes no place under the cap and
        // simply goes home.
        if (statusStore == 1) npc->Init();
        else npc->isGoHome = true;
    } else {
        // A passer-by goes straight into the going-home state and never calls Init here.
        npc->isPedestrian = true;
        npc->isGoHome = true;
    }
    npc->UpgradePriority(priorityNPC);
}

// id is a template index as returned by IdSpawnBox. idRw is 0 for an order from DeliveryTime, and
// any other value marks the record for CheckShowBoxRW. Nothing is returned, so a failed spawn
// shows up only in the log.
void GameController::SpawnBox(int id, int idRw) {
    PlaySound(&MusicController::dropBox);
    PlaySound(&MusicController::deliveryComplete);
    PoolingObj* pool = PoolingObj::ins;
    engine::GameObject* go = pool ? pool->GetBox(id) : nullptr;
    Box* box = go ? go->GetComponent<Box>() : nullptr;
    if (!box) {
        engine::Log::Error("GameController: no box template " + std::to_string(id) + " to spawn; nothing delivered");
        return;
    }
    go->transform()->SetParent(transform());
    go->SetActive(true);
    // The two kinds of box drop from the same height into separate areas: marked ones at z -6 to
    // -3, ordered ones at z -2 to 2.
    engine::Vector3 pos = idRw != 0
                              ? engine::Vector3{engine::Random::Range(-8.8f, -7.8f), 2.5f, engine::Random::Range(-6.0f, -3.0f)}
                              : engine::Vector3{engine::Random::Range(-10.0f, -8.0f), 2.5f, engine::Random::Range(-2.0f, 2.0f)};
    go->transform()->SetPosition(pos);
    go->transform()->SetRotation(engine::Quat::Identity());
    // A pooled body can still have the speed of its last use and would fly off instead of falling
    // where it was placed.
    if (auto* body = go->GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(engine::Vector3(0.0f));
        body->SetAngularVelocity(engine::Vector3(0.0f));
    }

    // A pooled box may come back with the record of its last life, which may still sit in
    // some list: this box gets a fresh one.
    GoodsType type = box->dataBox ? box->dataBox->goodsType : GoodsType::Null;
    box->dataBox = std::make_shared<DataBox>();
    // The goods type is the one value taken from the old record, since the code below needs it and
    // id is only a template index.
    box->dataBox->goodsType = type;
    box->dataBox->indexBoxRW = idRw != 0 ? 1 : 0;
    box->ActiveVfxBox(idRw != 0);
    box->dataBox->indexGoods = id;
    box->AddGoods();
    box->SavePos_Rot();
    if (DataInGame* data = DataInGame::ins) {
        // Raised before it is used and not lowered when DestroyBox removes boxes, so a number is
        // not handed out again. The record gets it before it joins the stored list.
        data->dataControllerBox.sumIndexBox += 1;
        box->dataBox->index = data->dataControllerBox.sumIndexBox;
        data->AddDataBox(box->dataBox);
    }
    box->ResetOpenBox();

    if (Tutorial* tut = TheTutorial()) {
        // The step is read again for the second test because SetTutorial may have moved it. At
        // step 19 a box completes the step, at 18 its arrival is only noted.
        if (tut->numberTut == 19) tut->SetTutorial();
        if (tut->numberTut == 18) tut->isTutSpawnBox = true;
    }
}

int GameController::IdSpawnGoods(GoodsType goodsType) {
    int found = kNoTemplate;
    if (PoolingObj::ins) {
        const auto& list = PoolingObj::ins->listGoods;
        for (int i = 0; i < int(list.size()); ++i) {
            engine::GameObject* tmpl = list[std::size_t(i)].Get();
            Goods* goods = tmpl ? tmpl->GetComponent<Goods>() : nullptr;
            // The search does not stop at the first match: with templates of one type at 2 and 5
            // the result is 5. A type without a template gives kNoTemplate, which callers must not
            // use as an index.
            if (goods && goods->goodsType == goodsType) found = i;
        }
    }
    if (found == kNoTemplate)
        engine::Log::Error(engine::Str("GameController: no goods template for goods type ", int(goodsType), " (",
                                       GoodsTypeName(goodsType), ")"));
    return found;
}

int GameController::IdSpawnBox(GoodsType goodsType) {
    int found = kNoTemplate;
    if (PoolingObj::ins) {
        const auto& list = PoolingObj::ins->listBoxPref;
        for (int i = 0; i < int(list.size()); ++i) {
            engine::GameObject* tmpl = list[std::size_t(i)].Get();
            Box* box = tmpl ? tmpl->GetComponent<Box>() : nullptr;
            // Works like IdSpawnGoods, but the type sits in the template's box record, so a
            // template without a record can never match. Here too the last match wins.
            if (box && box->dataBox && box->dataBox->goodsType == goodsType) found = i;
        }
    }
    if (found == kNoTemplate)
        engine::Log::Error(engine::Str("GameController: no box template for goods type ", int(goodsType), " (",
                                       GoodsTypeName(goodsType), ")"));
    return found;
}

bool GameController::CheckShowBoxRW() const {
    if (!DataInGame::ins) return true;
    const auto& boxes = DataInGame::ins->dataControllerBox.dataBoxes;
    // Counts in the stored records and not in the scene, so a marked box that DestroyBox clears
    // away makes room for another.
    auto ads = std::count_if(boxes.begin(), boxes.end(), [](const auto& b) { return b && b->indexBoxRW == 1; });
    return ads < 2;
}

void GameController::CheckSpawnGarbage() {
    int templates = PoolingObj::ins ? int(PoolingObj::ins->listGarbage.size()) : 0;
    if (templates == 0) {
        engine::Log::Warning("GameController: no garbage templates");
        return;
    }
    for (int attempt = 0; attempt < kGarbageDraws; ++attempt) {
        // Draws a point above the floor and casts straight down. From 2.5 the ray of length 6
        // reaches y -3.5. A draw that does not meet bare floor first costs one attempt.
        engine::Vector3 from{engine::Random::Range(-3.5f, 5.0f), 2.5f, engine::Random::Range(-4.0f, 4.5f)};
        engine::RaycastHit hit;
        // The floor must be the first solid thing the cast meets: floor under the counter or a
        // fixture cannot be swept, and its pile would hold a customer from the cap for good.
        if (!engine::Physics::Raycast(from, {0.0f, -1.0f, 0.0f}, hit, 6.0f, layerMaskGround | engine::kDefaultRaycastLayers,
                                      engine::QueryTriggerInteraction::Ignore))
            continue;
        if (!hit.collider || !hit.collider->CompareTag("Ground")) continue;
        SpawnGarbage(engine::Random::Range(0, templates), hit.point.x, hit.point.y, hit.point.z);
        // Also runs when SpawnGarbage turned the pile down because the limit was reached.
        if (InforNewDay::ins) InforNewDay::ins->DirtyStoreReminder();
        return;
    }
    engine::Log::Warning("GameController: no floor under the garbage area; no pile this time");
}

void GameController::SpawnGarbage(int id, float x, float /*y*/, float z) {
    // Tested before anything is taken from the pool, so a refused pile does not lower the customer
    // cap.
    if (GarbageOnFloor() >= kMaxGarbage) {
        engine::Log::Debug("Max Garbage ---- ");
        return;
    }
    PoolingObj* pool = PoolingObj::ins;
    engine::GameObject* go = pool ? pool->GetGarbage(id) : nullptr;
    Garbage* pile = go ? go->GetComponent<Garbage>() : nullptr;
    if (!pile) {
        engine::Log::Warning("GameController: no garbage pile template " + std::to_string(id));
        return;
    }
    // With a cap of 8, three piles leave room for 5 customers. CheckBoostEnds makes the same
    // deduction when it sets the normal cap again, so the two have to stay in step.
    numberNPCMax = std::max(0, numberNPCMax - 1);
    // The height of the hit is ignored, and piles lie at a fixed -0.1.
    go->transform()->SetPosition({x, -0.1f, z});
    go->transform()->SetParent(transform());
    go->SetActive(true);
    // A pile from the pool may come back with its collider switched off.
    if (auto* collider = go->GetComponent<engine::Collider>()) collider->SetEnabled(true);
    listGarbage.emplace_back(pile);
    pile->idGarbage = id;
    pile->dataGarbage = std::make_shared<DataGarbage>(); // a pooled copy must not reuse an old pile's record
    pile->SaveData();
    if (DataInGame::ins) DataInGame::ins->AddDataGarbage(pile->dataGarbage);
}

void GameController::AddNPCInStore(NPC* npc) { listNPCInStore.emplace_back(npc); }

void GameController::RemoveNpcInStore(NPC* npc) {
    if (!listNPCInStore.empty()) {
        auto it = std::find(listNPCInStore.begin(), listNPCInStore.end(), engine::Ref<NPC>(npc));
        if (it != listNPCInStore.end()) listNPCInStore.erase(it);
    }
    // Asked on every departure after closing time, without checking whether others are still
    // inside or whether this customer was listed. EndDay therefore has to cope with repeated and
    // early calls.
    if (InforNewDay::ins && InforNewDay::ins->currentTime >= kEndOfDaySeconds) InforNewDay::ins->EndDay();
}

void GameController::SpawnUIMoney(float money) {
    PoolingObj* pool = PoolingObj::ins;
    UIInGame* hud = UIInGame::ins;
    engine::GameObject* tmpl = (pool && !pool->listUIPref.empty()) ? pool->listUIPref.front().Get() : nullptr;
    // The floating amount is only decoration: without a template or a place for it nothing is
    // shown, and the wallet has already changed.
    if (!tmpl || !hud || !hud->pointSpawnMoney) return;
    engine::GameObject* copy = engine::Instantiate(tmpl, hud->pointSpawnMoney.Get());
    if (auto* text = copy->GetComponent<UIMoney>()) text->SetMoney(money);
}

void GameController::SpawnShelves(int id) {
    PoolingObj* pool = PoolingObj::ins;
    engine::GameObject* go = pool ? pool->GetShelves(id) : nullptr;
    Shelves* shelves = go ? go->GetComponent<Shelves>() : nullptr;
    if (!shelves) {
        engine::Log::Error("GameController: no fixture template " + std::to_string(id) + " to unpack");
        return;
    }
    CharacterControl* player = CharacterControl::ins;
    // The new fixture goes straight into the player's hands, and placing it is a later step.
    if (player) player->shelvesHold = shelves;
    go->transform()->SetParent(transform());
    go->SetActive(true);
    float yaw = 0.0f;
    if (player) {
        AimController* aim = player->aimControl.Get();
        yaw = (aim ? aim->transform() : player->transform())->localEulerAngles().y;
    }
    // The fixture is turned a quarter against the view: a player looking along yaw 90 gets it at
    // yaw 0.
    go->transform()->SetEulerAngles({0.0f, yaw - 90.0f, 0.0f});
    shelves->EnableBoxTrigger(true);
    shelves->EnableObstacle(false);

    // A pooled fixture may still hold the record of its last life: this one starts a fresh one.
    shelves->dataShelves = std::make_shared<DataShelves>();
    shelves->dataShelves->indexShelves = id;
    shelves->LoadDataShelves();
    shelves->SavePos_Rot();
    DataInGame* data = DataInGame::ins;
    // One above the stored count, so a count of 7 gives 8, and 1 when there is no DataInGame.
    // Number and rack records are set before the record is handed to AddDataShelves.
    shelves->dataShelves->index = (data ? data->dataControlerShelves.sumIndexShelves : 0) + 1;
    shelves->AddDataRack();
    if (data) data->AddDataShelves(shelves->dataShelves);
}

void GameController::SpawnMoney(int id) {
    PoolingObj* pool = PoolingObj::ins;
    engine::GameObject* go = pool ? pool->GetMoney(id) : nullptr;
    if (!go) {
        engine::Log::Error("GameController: no cash template " + std::to_string(id));
        return;
    }
    CheckOut* checkOut = CheckOut::ins;
    // Falls back in steps: the given point, then the counter, then this controller. An empty
    // reference, as passed below when there is no counter, ends at the controller's own position.
    auto pointOf = [&](const engine::Ref<engine::GameObject>& point) {
        if (engine::GameObject* p = point.Get()) return p->transform()->position();
        return checkOut ? checkOut->transform()->position() : transform()->position();
    };
    engine::Vector3 start = checkOut ? pointOf(checkOut->pointStartMoney) : pointOf({});
    engine::Vector3 end = checkOut ? pointOf(checkOut->pointEndMoney) : pointOf({});

    // Templates 0 to 4 are coins, which get their own sound and are tipped by 90 degrees. The
    // others are notes and are not tipped.
    bool coin = id < 5;
    PlaySound(coin ? &MusicController::coin : &MusicController::dollar);
    engine::Transform* t = go->transform();
    t->SetPosition(start);
    t->SetEulerAngles({coin ? 90.0f : 0.0f, engine::Random::Range(0.0f, 180.0f), 0.0f});
    t->SetParent(transform());
    go->SetActive(true);
    // The tween works in local coordinates, so the world end point is converted into the space of
    // the parent set above. The random offsets of up to 0.2 keep the pieces from landing exactly
    // on top of each other.
    engine::Vector3 e = transform()->InverseTransformPoint(end);
    float a = engine::Random::Range(0.0f, 0.2f);
    float b = engine::Random::Range(0.0f, 0.2f);
    // A move left over from the piece's last use, such as the one in ResetMoney that ends by
    // hiding it, would compete with the new one.
    engine::Tweens::KillTweensOf(t);
    engine::Tweens::LocalMove(t, {e.x - a, t->localPosition().y, e.z - b}, 0.35f);
    listMoney.emplace_back(go);
}

void GameController::ResetMoney(float x, float y, float z) {
    for (auto& cash : listMoney) {
        engine::GameObject* go = cash.Get();
        if (!go) continue;
        engine::Tweens::KillTweensOf(go->transform());
        // The callback keeps a reference and not the pointer, because the piece may be destroyed
        // before the 0.2 s are over.
        engine::Ref<engine::GameObject> ref(go);
        engine::Tweens::Move(go->transform(), {x, y, z}, 0.2f).OnComplete([ref] {
            if (auto* g = ref.Get()) g->SetActive(false);
        });
    }
    // Emptied at once, while the pieces are still moving, so cash spawned in the meantime belongs
    // to the next payment and is not swept along.
    listMoney.clear();
}

void GameController::SpawnVfx(int id, float x, float y, float z) {
    PoolingObj* pool = PoolingObj::ins;
    engine::GameObject* go = pool ? pool->GetVfx(id) : nullptr;
    if (!go) {
        engine::Log::Error("GameController: no effect template " + std::to_string(id));
        return;
    }
    go->transform()->SetPosition({x, y + 0.2f, z});
    go->SetActive(true);
    VFX* vfx = go->GetComponent<VFX>();
    if (!vfx) {
        // Without its self-hide an effect would never go back to the pool.
        engine::Log::Warning("GameController: effect template " + std::to_string(id) + " has no VFX; added");
        vfx = go->AddComponent<VFX>();
    }
    vfx->ActiveObj();
}

namespace {

void SpawnEmoji(const std::vector<engine::Ref<engine::GameObject>>& list, int id, engine::Vector3 at) {
    // A negative id is ruled out before the cast to size_t, which would turn it into a huge index.
    engine::GameObject* tmpl = (id >= 0 && std::size_t(id) < list.size()) ? list[std::size_t(id)].Get() : nullptr;
    if (!tmpl) {
        engine::Log::Error("GameController: no emoji template " + std::to_string(id));
        return;
    }
    engine::GameObject* emoji = engine::Instantiate(tmpl, at, engine::Quat::Identity());
    // Emojis are created and destroyed rather than pooled, and each one lasts 3 seconds.
    engine::Destroy(emoji, 3.0f);
}

} // namespace

void GameController::SpawnEmojiPet(int idHappy, float x, float y, float z) {
    // A happiness of 69 shows emoji 0, and from 70 on one of the happier ones is drawn, starting
    // at index 1.
    int id = idHappy < 70 ? 0 : engine::Random::Range(1, 3);
    SpawnEmoji(listEmojiPet, id, {x, y, z});
}

void GameController::SpawnEmojiNpc(int id, float x, float y, float z) { SpawnEmoji(listEmojiPet, id, {x, y, z}); }

void GameController::DestroyBox() {
    PlaySound(&MusicController::throwBox);
    CharacterControl* player = CharacterControl::ins;
    Box* carried = player ? player->goodshold.Get() : nullptr;
    engine::Transform* hand = player ? player->transform() : nullptr;
    // The boxes to keep are collected separately, so the list is not changed while it is walked.
    // Entries without a box or a record are dropped on the way.
    std::vector<engine::Ref<Box>> kept;
    for (auto& ref : listBox) {
        Box* box = ref.Get();
        if (!box || !box->dataBox) continue;
        // Every fixture box stays (the freezer's too: it is bought furniture, not packaging),
        // and so does the box the player is carrying.
        bool keep = IsFixtureType(box->dataBox->goodsType) || !box->IsEmpty() ||
                    box == carried || (hand && box->transform()->IsChildOf(hand));
        if (keep) {
            kept.push_back(ref);
            continue;
        }
        box->gameObject()->SetActive(false);
        box->ResetData();
    }
    listBox = std::move(kept);
    if (DataInGame* data = DataInGame::ins) {
        auto& stored = data->dataControllerBox.dataBoxes;
        // The stored list is rebuilt from the boxes that stay, so no record of a cleared box comes
        // back at the next load. Each kept entry was checked for a box and a record above, so both
        // can be used directly here.
        stored.clear();
        for (auto& ref : listBox) stored.push_back(ref->dataBox);
        data->SaveDataBox();
    }
}

std::vector<GoodsType> GameController::ListAvailableGoods() const {
    std::vector<GoodsType> types;
    for (const auto& ref : listRack) {
        const Rack* rack = ref.Get();
        if (!rack || rack->IsEmpty()) continue;
        GoodsType type = rack->dataRack->goodsType;
        // A type lying on three racks is listed once, at the place of the first of them.
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    }
    return types;
}

void GameController::EnableRackInShelves(bool isCheck) {
    const char* layerName = isCheck ? "Shootable" : "Ignore Raycast";
    int layer = engine::Layers::NameToLayer(layerName);
    // An unknown layer name gives a negative number, which must not reach SetLayer.
    if (layer < 0) {
        engine::Log::Warning(engine::Str("GameController: no layer \"", layerName, "\"; fixtures left as they are"));
        return;
    }
    for (auto& ref : listShelves)
        if (Shelves* shelves = ref.Get()) shelves->gameObject()->SetLayer(layer);
}

void GameController::ChangeColor(const std::vector<engine::Ref<engine::Renderer>>& renderers,
                                 const std::vector<engine::Material>& materials) {
    // Only the first material is used, for all the renderers. An empty list changes nothing.
    if (materials.empty()) return;
    for (const auto& ref : renderers)
        if (engine::Renderer* r = ref.Get()) r->material = materials.front(); // one material slot each
}

bool GameController::CheckGoodsInRack(const Shelves* shelves) {
    return shelves && shelves->CheckProductsOnTheShelves();
}

int GameController::IdShelves() const {
    for (int i = 0; i < int(listShelves.size()); ++i)
        if (CheckGoodsInRack(listShelves[std::size_t(i)].Get())) return i;
    // 0 means either that the first fixture has goods or that none has, so a caller that needs to
    // tell them apart checks fixture 0 itself. With no fixtures at all, 0 is not a valid index.
    return 0;
}

} // namespace Tovanix
