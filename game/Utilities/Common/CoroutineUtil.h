#pragma once
#include "engine/Routine.h"

namespace Utilities::Common {

// Timed routines for code that owns no component: they run on the scheduler's persistent
// object, so scene loads do not cut them off.
class CoroutineUtil {
public:
    static engine::RoutineHandle StartCoroutine(engine::Routine routine);
    // An empty or finished handle is ignored, and so is any once the scheduler's engine is gone.
    static void StopCoroutine(engine::RoutineHandle handle);
    static bool IsRunning(engine::RoutineHandle handle);
    // Ends on the first frame on which real time since start-up reaches its start plus `time`.
    static engine::Routine WaitForRealSeconds(float time);
};

} // namespace Utilities::Common
