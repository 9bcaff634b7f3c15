#include "game/ui/UIInGame.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/people/CheckOut.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelService.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelLevelUp.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/Tutorial.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"
#include "game/world/PanelSellShelves.h"
#include "game/world/PanelShop.h"
#include "game/world/Shelves.h"

#include <string>

namespace Tovanix {

UIInGame::UIInGame() = default;
UIInGame::UIInGame(const UIInGame& other) = default;
UIInGame::~UIInGame() = default;

void UIInGame::Awake() { ins = this; }

void UIInGame::Start() {
    auto wire = [this](const engine::Ref<engine::Button>& button, void (UIInGame::*handler)()) {
        if (engine::Button* b = button.Get()) b->onClick().AddListener([this, handler] { (this->*handler)(); });
    };
    wire(btnPlace, &UIInGame::OnClickPlace);
    wire(btnThrow, &UIInGame::OnClickThrow);
    wire(btnOpenBox, &UIInGame::OnClickOpenBox);
    wire(btnLeaveCheckOut, &UIInGame::OnClickLeaveCheckOut);
    wire(btnRotateLeft, &UIInGame::OnClickRotateLeft);
    wire(btnRotateRight, &UIInGame::OnClickRotateRight);
    wire(btnCanelShelves, &UIInGame::OnClickCancel);
    wire(btnPlaceShelves, &UIInGame::OnCickPlaceShelves);
    wire(btnSellShelves, &UIInGame::OnclickSellShelves);
    wire(btnEat, &UIInGame::OnClickBtnEat);
    wire(btnCaress, &UIInGame::OnClickBtnCaress);
    wire(btnCleanUp, &UIInGame::OnClickBtnCleanUp);
    wire(btnShop, &UIInGame::OnClickShopInUI);
}

void UIInGame::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void UIInGame::SpawnTxtInforWrong(int id) {
    lastToastId = id;
    GameController* gc = GameController::ins;
    std::string line;
    if (gc && id >= 0 && id < int(gc->listTxtInfor.size())) {
        line = gc->listTxtInfor[std::size_t(id)];
        engine::Log::Info("toast: " + line);
    } else {
        if (gc && !gc->listTxtInfor.empty()) line = gc->listTxtInfor.front();
        engine::Log::Info("toast id " + std::to_string(id));
    }
    engine::Text* text = txtInforWrong.Get();
    if (!text || line.empty()) return;
    if (gc && gc->isCheckTxtInfor) return; // one at a time; this one is dropped
    const bool error = id == 0 || id == 5 || id == 16;
    text->SetColor(error ? colorInforWrongRed : engine::Vector4(1.0f));
    text->SetText(line);
    text->gameObject()->SetActive(true);
    if (engine::GameObject* strip = objInforWrong.Get()) strip->SetActive(true);
    if (gc) gc->isCheckTxtInfor = true;
    StartCoroutine(HideInforWrong());
}

engine::Routine UIInGame::HideInforWrong() {
    co_await engine::WaitForSeconds{2.0f};
    if (engine::GameObject* strip = objInforWrong.Get()) strip->SetActive(false);
    else if (engine::Text* text = txtInforWrong.Get()) text->gameObject()->SetActive(false);
    if (GameController* gc = GameController::ins) gc->isCheckTxtInfor = false;
}

void UIInGame::ActiveObjHireCashier() {
    InforNewDay* day = InforNewDay::ins;
    GameController* gc = GameController::ins;
    if (!day || day->indexNewDay < 1) return;
    NPCSalesperson* cashier = gc ? gc->npcSalesperson.Get() : nullptr;
    if (cashier && cashier->gameObject()->activeSelf()) return;
    if (engine::GameObject* prompt = salePerson.Get()) prompt->SetActive(true);
    engine::Button* hire = btnHireCashier.Get();
    engine::Transform* t = hire ? hire->transform() : nullptr;
    if (!t || t->childCount() < 3) return;
    const bool usedFree = engine::PlayerPrefs::HasKey("SaveFirstTimeHireCashier");
    t->GetChild(1)->gameObject()->SetActive(usedFree);  // the video badge
    t->GetChild(2)->gameObject()->SetActive(!usedFree); // the free badge
}

void UIInGame::OnClickLeaveCheckOut() {
    if (CheckOut* checkOut = CheckOut::ins) checkOut->LeaveCheckOut();
    ShowAdsInter();
}

void UIInGame::ActiveRemoveAds(int /*id*/) {}

void UIInGame::ActiveUIControll(bool isCheck) {
    if (auto* controls = uiControll.Get()) controls->SetActive(isCheck);
}

void UIInGame::ShowAdsInter() {}
void UIInGame::ShowAdsInterDay2() {}

void UIInGame::ActiveOutOfMoney() { engine::Log::Info("HUD: not enough money"); }
void UIInGame::ActiveOutOfEnergy() { engine::Log::Info("HUD: not enough energy"); }

void UIInGame::SetExp(int exp) {
    GameController* gc = GameController::ins;
    if (!gc) return;
    gc->exp += float(exp);
    engine::PlayerPrefs::SetFloat("SaveExp", gc->exp);
    engine::PlayerPrefs::Save();
    if (gc->levelStore < 1 || gc->levelStore >= int(listTotalExp.size()) - 1) {
        engine::Log::Debug("store level " + std::to_string(gc->levelStore) + " has no next threshold");
        return;
    }
    if (gc->exp >= listTotalExp[std::size_t(gc->levelStore - 1)]) gc->UpdateLevelStore();
    float need = listTotalExp[std::size_t(gc->levelStore - 1)];
    if (auto* bar = imgFillTotalExp.Get()) bar->SetFillAmount(need > 0.0f ? gc->exp / need : 1.0f);
}

namespace {

CharacterControl* Player() { return CharacterControl::ins; }

int TutStep(const engine::Ref<Tutorial>& tut) { return tut ? tut->numberTut : 0; }

void Show(const engine::Ref<engine::Button>& b, bool on) {
    if (auto* button = b.Get()) button->gameObject()->SetActive(on);
}

} // namespace

void UIInGame::FillLoadingChangePosShelves(float time, float startTime) {
    engine::Image* img = imgLoadingChangePosShelves.Get();
    if (!img) return;
    img->SetFillAmount(startTime > 0.0f ? time / startTime : 1.0f);
    img->gameObject()->SetActive(time < startTime);
}

void UIInGame::OnClickShopInUI() {
    int step = TutStep(tutorial);
    if (step == 0 || step > 9) OpenShop(0.0f);
    ShowAdsInterDay2();
}

void UIInGame::OnClickShop() {
    ShowAdsInterDay2();
    OpenShop(0.4f);
}

void UIInGame::OpenShop(float wait) {
    if (CharacterControl* player = Player()) player->isClickUI = true;
    ActiveUIControll(false);
    StartCoroutine(DelayClickShop(wait));
    GameController::ShowBannerAd();
}

engine::Routine UIInGame::DelayClickShop(float wait) {
    co_await engine::WaitForSeconds{wait};
    Show(btnShop, false);
    PanelShop* shop = panelShop ? panelShop.Get() : PanelShop::ins;
    if (!shop) {
        engine::Log::Warning("HUD: no catalogue panel to open");
        co_return;
    }
    if (auto* window = shop->objPanelShop.Get()) window->SetActive(true);
    shop->OnClickBtnPage(0);
    if (Tutorial* tut = tutorial.Get()) {
        if (tut->IsContainsKey()) {
            if (tut->numberTut == 21) tut->SetTutorial();
        } else if (tut->numberTut == 33) {
            tut->SetTutorialLicenses();
        }
    }
    shop->EnableLicenses();
}

void UIInGame::OnClickPlace() {}

void UIInGame::OnClickThrow() {
    ShowAdsInter();
    if (CharacterControl* player = Player()) player->Throw();
    Show(btnThrow, false);
    Show(btnOpenBox, false);
    Show(btnPlace, false);
}

void UIInGame::OnClickOpenBox() {
    if (CharacterControl* player = Player()) player->OpenBox();
    if (Tutorial* tut = tutorial.Get(); tut && tut->numberTut == 23) tut->SetTutorial();
}

void UIInGame::OnClickRotateLeft() {
    ShowAdsInterDay2();
    if (CharacterControl* player = Player()) player->RotateShelvesLeft();
}

void UIInGame::OnClickRotateRight() {
    ShowAdsInterDay2();
    if (CharacterControl* player = Player()) player->RotateShelvesRight();
}

void UIInGame::OnCickPlaceShelves() {
    CharacterControl* player = Player();
    Shelves* held = player && player->isShelvesHold ? player->shelvesHold.Get() : nullptr;
    if (held && player->isCanShelvesPlace) {
        if (GameController* gc = GameController::ins) gc->listShelves.emplace_back(held);
        player->ResetPlace();
        if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->putShelves);
    } else {
        engine::Log::Debug("HUD: the fixture cannot be put down here");
    }
    ShowAdsInter();
}

void UIInGame::OnClickCancel() {
    ShowAdsInterDay2();
    CharacterControl* player = Player();
    Shelves* held = player && player->isShelvesHold ? player->shelvesHold.Get() : nullptr;
    if (!held) return;
    // A fixture just unpacked never stood anywhere; whatever start point is remembered belongs
    // to an earlier fixture.
    if (!player->hasPosStartShelves) {
        engine::Log::Debug("HUD: an unpacked fixture has no place to go back to");
        return;
    }
    held->transform()->SetPosition(player->posStartShelves);
    if (GameController* gc = GameController::ins) gc->listShelves.emplace_back(held);
    player->ResetPlace();
}

void UIInGame::OnclickSellShelves() {
    ShowAdsInterDay2();
    CharacterControl* player = Player();
    Shelves* held = player && player->isShelvesHold ? player->shelvesHold.Get() : nullptr;
    PanelSellShelves* panel = panelSellShelves.Get();
    if (!held || !panel) return;
    panel->gameObject()->SetActive(true);
    panel->OpenPanel(held);
}

void UIInGame::OnClickBtnEat() {
    if (Tutorial* tut = tutorial.Get(); tut && tut->numberTut == 10) tut->SetTutorial();
    if (CharacterControl* player = Player()) player->InteractPet(0);
    ShowAdsInterDay2();
}

void UIInGame::OnClickBtnCaress() {
    ShowAdsInterDay2();
    if (CharacterControl* player = Player()) player->InteractPet(1);
}

void UIInGame::OnClickBtnCleanUp() {
    ShowAdsInterDay2();
    if (CharacterControl* player = Player()) player->InteractPet(2);
}

} // namespace Tovanix
