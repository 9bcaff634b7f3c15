#include "game/ui/Tutorial.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/services/GameProgressEvents.h"
#include "game/ui/UIInGame.h"

namespace Tovanix {

Tutorial* Tutorial::Current() { return UIInGame::ins ? UIInGame::ins->tutorial.Get() : nullptr; }

int Tutorial::CurrentStep() {
    Tutorial* t = Current();
    return t ? t->numberTut : 0;
}

void Tutorial::Awake() {
    tutComplete = engine::PlayerPrefs::GetInt("Tutorials", 0);
    numberTut = engine::PlayerPrefs::GetInt("SaveNumberTut", 0);
}

void Tutorial::SetTutorial() {
    if (tutComplete != 0) return;
    // The step table belongs to the tutorial proper; until it is here every step just advances.
    if (numberTut >= 0 && numberTut <= 30) numberTut += 1;
    GameProgressEvents::LogUserPassedTutorial(numberTut);
    engine::PlayerPrefs::SetInt("SaveNumberTut", numberTut);
    engine::PlayerPrefs::Save();
}

void Tutorial::SetTutorialLicenses() {
    if (!engine::PlayerPrefs::HasKey("Tutorials")) return;
    // The hint's steps come with the tutorial proper; until then it only re-sends its event.
    GameProgressEvents::LogUserPassedTutorial(numberTut);
}

void Tutorial::TutOpenBox() {
    if (isEndTut) {
        EnableTutOpenBox(true);
        isEndTut = false;
        isEndTut_2 = true;
    } else if (isEndTut_2) {
        EnableTutOpenBox(true);
        isEndTut_2 = false;
    }
}

void Tutorial::ShowTutHandPet() {}

void Tutorial::TxtChangePrice() {
    if (auto* text = txtChangePrice.Get()) text->SetText("Remember, the higher the price, the lower the buyer rate.");
}

void Tutorial::EnableTutOpenBox(bool on) {
    if (auto* hand = handTut_10.Get()) hand->SetActive(on);
}

void Tutorial::SetActivePanelTut(int id) {
    for (int i = 0; i < int(listPanelTut.size()); ++i)
        if (auto* panel = listPanelTut[std::size_t(i)].Get()) panel->SetActive(i == id);
    idCacheTut = id;
}

} // namespace Tovanix
