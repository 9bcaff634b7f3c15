/*
 * Counts review requests and launches and answers each through the pump. A request hands out a
 * ReviewInfo with a fresh id, or id 0 when scripted to fail; the caller passes it to the launch,
 * which succeeds only with a nonzero id and no scripted failure. The failure flags are read when a
 * call is made, so changing them later does not alter an answer already posted.
 */
#include "sdk/Review.h"

#include "engine/Log.h"
#include "sdk/Pump.h"

#include <atomic>

namespace sdk {
namespace {

struct State {
    std::atomic<bool> requestFails{false};
    std::atomic<bool> launchFails{false};
    std::atomic<int> requests{0};
    std::atomic<int> launches{0};
    std::atomic<int> dialogs{0};
    std::atomic<int> nextId{1};
};

State& S() {
    static State s;
    return s;
}

} // namespace

void Review::RequestReviewFlow(std::function<void(bool, ReviewInfo)> onMainThread) {
    const bool fail = S().requestFails.load();
    ++S().requests;
    const ReviewInfo info{fail ? 0 : S().nextId++};
    Pump::Install();
    Pump::Post([cb = std::move(onMainThread), fail, info] {
        if (fail) engine::Log::Warning("review: the flow could not be requested");
        if (cb) cb(!fail, info);
    });
}

void Review::LaunchReviewFlow(ReviewInfo info, std::function<void(bool)> onMainThread) {
    ++S().launches;
    const bool scriptedFailure = S().launchFails.load();
    Pump::Install();
    Pump::Post([cb = std::move(onMainThread), info, scriptedFailure] {
        const bool ok = info.id != 0 && !scriptedFailure;
        if (scriptedFailure) {
            engine::Log::Warning("review: the rating dialog could not be shown");
        } else if (ok) {
            // Counted on delivery and only for a success, while launches goes up at the call
            // whatever the outcome.
            ++S().dialogs;
            engine::Log::Info("review: the rating dialog was shown");
        } else {
            engine::Log::Warning("review: launched without a requested flow");
        }
        if (cb) cb(ok);
    });
}

void Review::ScriptRequestFailure(bool fail) { S().requestFails = fail; }

void Review::ScriptLaunchFailure(bool fail) { S().launchFails = fail; }

int Review::requestsMade() { return S().requests.load(); }

int Review::launchesMade() { return S().launches.load(); }

int Review::dialogsShown() { return S().dialogs.load(); }

// nextId runs on, so ids given out before a reset are not handed out again.
void Review::Reset() {
    S().requestFails = false;
    S().launchFails = false;
    S().requests = 0;
    S().launches = 0;
    S().dialogs = 0;
}

} // namespace sdk
