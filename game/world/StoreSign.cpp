/*
 * Polls the store's status each frame and repaints the sign's texts and board only when it differs
 * from the last status shown.
 */
#include "game/world/StoreSign.h"

#include "game/world/GameController.h"

#include <string>

namespace Tovanix {

std::string_view StoreSign::WordFor(int statusStore) { return statusStore == 1 ? kOpen : kClosed; }

void StoreSign::Refresh() {
    // A missing controller or a status other than 1 becomes 0, which never equals shown_'s initial
    // -1.
    const int status = GameController::ins && GameController::ins->statusStore == 1 ? 1 : 0;
    shown_ = status;
    for (auto& face : faces)
        if (engine::Text* t = face.Get()) t->SetText(std::string(WordFor(status)));
    if (engine::Renderer* r = board.Get()) r->material.color = status == 1 ? openColor : closedColor;
}

void StoreSign::Start() { Refresh(); }

void StoreSign::Update() {
    const int status = GameController::ins && GameController::ins->statusStore == 1 ? 1 : 0;
    if (status != shown_) Refresh();
}

} // namespace Tovanix
