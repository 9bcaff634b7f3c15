#include "game/ui/Tutorial.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/services/GameProgressEvents.h"

namespace Tovanix {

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

void Tutorial::SetActivePanelTut(int id) {
    for (int i = 0; i < int(listPanelTut.size()); ++i)
        if (auto* panel = listPanelTut[std::size_t(i)].Get()) panel->SetActive(i == id);
    idCacheTut = id;
}

} // namespace Tovanix
