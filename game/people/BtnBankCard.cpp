/*
 * Edits the card panel's typed string one key press at a time, then has the panel redraw from it
 * and plays the scan sound as the key click.
 */
#include "game/people/BtnBankCard.h"

#include "engine/GameObject.h"
#include "game/people/PanelBankCard.h"
#include "game/world/MusicController.h"

namespace Tovanix {

void BtnBankCard::Awake() {
    if (!btn) btn = gameObject()->GetComponent<engine::Button>();
    if (engine::Button* b = btn.Get()) b->onClick().AddListener([this] { OnClick(); });
}

void BtnBankCard::OnClick() {
    PanelBankCard* panel = gameObject()->GetComponentInParent<PanelBankCard>();
    if (!panel) panel = PanelBankCard::ins;
    if (!panel) return;
    // Delete on an empty string changes nothing; pop_back there would be undefined.
    if (str == kDelete) {
        if (!panel->strResult.empty()) panel->strResult.pop_back();
    } else {
        panel->strResult += str;
    }
    panel->SetText();
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->checkProduct);
}

} // namespace Tovanix
