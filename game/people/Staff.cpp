/*
 * Matches an animation event's name to a call on the cashier or the cleaner, or to a cross-fade on
 * the body's own animator, and returns false for a name it does not know.
 */
#include "game/people/Staff.h"

#include "engine/Random.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCSalesperson.h"

namespace Tovanix {

bool Staff::OnAnimationEvent(std::string_view e) {
    if (e == "EndAnimWorking") {
        if (NPCSalesperson* cashier = salesperson.Get()) cashier->EndAnimWorking();
        return true;
    }
    // These names count as handled even when no cleaner is set, so the result is still true.
    if (e == "EventEndAnim" || e == "EventEndAnimCleanFloor" || e == "EndAnimIdle") {
        if (NPCCleaningStaff* cleaner = cleaningStaff.Get()) {
            if (e == "EventEndAnim") cleaner->EventEndAnim();
            else if (e == "EventEndAnimCleanFloor") cleaner->EventEndAnimCleanFloor();
            else cleaner->EventAnimIdle();
        }
        return true;
    }
    if (e == "ResetAnim") {
        if (engine::Animator* a = m_Anim.Get()) a->CrossFadeInFixedTime(engine::Random::Range(0, 100) <= 50 ? "Dance" : "Hello", 0.2f);
        return true;
    }
    return false;
}

} // namespace Tovanix
