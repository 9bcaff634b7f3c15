/*
 * Starts routines through Instance(), which makes the scheduler if needed, while stopping and
 * querying go through Existing(), so neither creates one.
 */
#include "game/Utilities/Common/CoroutineUtil.h"

#include "engine/Engine.h"
#include "engine/RoutineScheduler.h"
#include "engine/Time.h"
#include "game/Utilities/Common/CoroutineMediator.h"

namespace Utilities::Common {

engine::RoutineHandle CoroutineUtil::StartCoroutine(engine::Routine routine) {
    CoroutineMediator* m = CoroutineMediator::Instance();
    return m ? m->StartCoroutine(std::move(routine)) : engine::RoutineHandle{};
}

void CoroutineUtil::StopCoroutine(engine::RoutineHandle handle) {
    if (CoroutineMediator* m = CoroutineMediator::Existing(); m && handle) m->StopCoroutine(handle);
}

bool CoroutineUtil::IsRunning(engine::RoutineHandle handle) {
    CoroutineMediator* m = CoroutineMediator::Existing();
    // The scheduler test comes first because Engine::Current() is dereferenced after it; a routine
    // owned by another component reads as not running.
    return m && handle && engine::Engine::Current()->routines().OwnerOf(handle.id) == m &&
           engine::Engine::Current()->routines().IsRunning(handle);
}

engine::Routine CoroutineUtil::WaitForRealSeconds(float time) {
    // Kept in double so that a long uptime does not swallow frame-sized steps; a zero or negative
    // time ends without waiting a frame.
    const double end = engine::Time::realtimeSinceStartupAsDouble() + double(time);
    while (engine::Time::realtimeSinceStartupAsDouble() < end) co_await engine::NextFrame();
}

} // namespace Utilities::Common
