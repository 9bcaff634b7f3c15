/*
 * Hides the effect's object kShownSeconds after each ActiveObj call, through a coroutine on the
 * component itself.
 */
#include "game/ui/VFX.h"

#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace Tovanix {

void VFX::ActiveObj() {
    StartCoroutine([](VFX* self) -> engine::Routine {
        co_await engine::WaitForSeconds{kShownSeconds};
        self->gameObject()->SetActive(false);
    }(this));
}

} // namespace Tovanix
