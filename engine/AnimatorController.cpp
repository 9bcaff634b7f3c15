/*
 * Looks up states by scanning the list in order with exact, case-sensitive comparison, so of two
 * states sharing a name the earlier index wins.
 */
#include "engine/AnimatorController.h"

namespace engine {

int AnimatorController::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return int(i);
    return -1;
}

int AnimatorController::DefaultStateIndex() const {
    if (states.empty()) return -1;
    int i = defaultState.empty() ? -1 : FindState(defaultState);
    return i >= 0 ? i : 0;
}

} // namespace engine
