#pragma once
// The program's windowed loop: SDL events -> input and UI feeds, Engine::Tick on real time,
// drawing (inside the tick, after LateUpdate), present, frame limiter. Closing the window ends
// it cleanly, with the same exit as a headless run.
#include "engine/Runner.h"

namespace engine {

// Returns the process exit code: 0 after a clean run, 1 when no window could be opened or a
// requested screenshot could not be written, 2 for an unknown scene.
int RunWindowed(const RunnerOptions& options);

} // namespace engine
