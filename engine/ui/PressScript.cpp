/*
 * Plays scripted taps and holds through UiTest and turns misses into an exit code. Attach ties one
 * script to the runner's hooks: BetweenFrames takes each step from waiting to pressed to released
 * as time passes, and Finish reports the steps never reached and lifts fingers still down.
 */
#include "engine/ui/PressScript.h"

#include "engine/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTest.h"

namespace engine {

PressScript::PressScript(std::vector<ScriptedPress> presses) {
    steps_.reserve(presses.size());
    for (std::size_t i = 0; i < presses.size(); ++i) {
        Step s;
        s.press = std::move(presses[i]);
        // Holds may overlap: each gets a finger of its own, apart from the tests' and the mouse's.
        s.pointerId = UiTest::kPointer - 1 - int(i);
        steps_.push_back(std::move(s));
    }
}

void PressScript::Miss(const Step& step, const std::string& why) {
    ++missed_;
    Log::Error(Str("--press ", step.press.path, "@", step.press.atSeconds, ": ", why));
}

void PressScript::BetweenFrames(double now) {
    // Lets a time that rounding left a hair short still count as due.
    constexpr double kSlack = 1e-9;
    for (Step& s : steps_) {
        // Checked before the press below, so even a very short hold stays down until a later call.
        if (s.pressed && !s.released && now >= s.press.atSeconds + s.press.holdSeconds - kSlack) {
            UiTest::Release(s.pointerId);
            s.released = true;
        }
        if (s.pressed || now < s.press.atSeconds - kSlack) continue;
        s.pressed = true;
        // Without a hold time the tap is one whole click, so no finger stays down to be released
        // later.
        if (s.press.holdSeconds <= 0) {
            s.released = true;
            if (!UiTest::Click(s.press.path)) Miss(s, UiTest::lastRefusal());
            continue;
        }
        if (!UiTest::Press(s.press.path, s.pointerId)) {
            Miss(s, UiTest::lastRefusal());
            // A swallowed press still put a finger down; lift it at once.
            UiTest::Release(s.pointerId);
            s.released = true;
        }
    }
}

int PressScript::Finish() {
    for (Step& s : steps_) {
        if (!s.pressed) {
            Miss(s, "the run ended before this tap was due");
        } else if (!s.released) {
            // A hold cut short by the end of the run is lifted but not counted as a miss.
            UiTest::Release(s.pointerId);
            s.released = true;
        }
    }
    return missed_ ? kMissedExitCode : 0;
}

void PressScript::Attach(RunnerOptions& options) {
    if (options.presses.empty()) return;
    // Both hooks share this one script, so it outlives Attach and finish sees the state the frames
    // left behind.
    auto script = std::make_shared<PressScript>(options.presses);
    options.betweenFrames = [script](Engine&, double now) { script->BetweenFrames(now); };
    options.finish = [script] { return script->Finish(); };
}

} // namespace engine
