#pragma once
// Taps given on the command line (--press), made between frames through the event system exactly
// as UiTest makes them. A tap that is refused, swallowed or never reached before the run ends is
// logged with its reason and turns the run's exit status into 3, so a check can tell a missed tap
// from a played one.
#include "engine/Runner.h"

#include <memory>
#include <vector>

namespace engine {

class PressScript {
public:
    static constexpr int kMissedExitCode = 3;

    explicit PressScript(std::vector<ScriptedPress> presses);

    // Makes every tap that is due at `runSeconds`, and releases every hold that has ended.
    void BetweenFrames(double runSeconds);
    // 0 when every tap landed; else kMissedExitCode, each miss logged. Releases what is still held.
    int Finish();

    int missed() const { return missed_; }

    // Points the runner's hooks at a script of `options.presses` (nothing when there are none).
    static void Attach(RunnerOptions& options);

private:
    struct Step {
        ScriptedPress press;
        bool pressed = false;  // the finger went down (taken or not)
        bool released = false;
        int pointerId = 0;
    };
    void Miss(const Step& step, const std::string& why);

    std::vector<Step> steps_;
    int missed_ = 0;
};

} // namespace engine
