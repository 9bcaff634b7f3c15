#include "sdk/Review.h"

#include "engine/Log.h"
#include "sdk/Pump.h"

#include <atomic>

namespace sdk {
namespace {

struct State {
    std::atomic<bool> requestFails{false};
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
    const ReviewInfo info{fail ? 0 : S().nextId++};
    Pump::Install();
    Pump::Post([cb = std::move(onMainThread), fail, info] {
        if (fail) engine::Log::Warning("review: the flow could not be requested");
        if (cb) cb(!fail, info);
    });
}

void Review::LaunchReviewFlow(ReviewInfo info, std::function<void(bool)> onMainThread) {
    Pump::Install();
    Pump::Post([cb = std::move(onMainThread), info] {
        const bool ok = info.id != 0;
        if (ok) {
            ++S().dialogs;
            engine::Log::Info("review: the rating dialog was shown");
        } else {
            engine::Log::Warning("review: launched without a requested flow");
        }
        if (cb) cb(ok);
    });
}

void Review::ScriptRequestFailure(bool fail) { S().requestFails = fail; }

int Review::dialogsShown() { return S().dialogs.load(); }

void Review::Reset() {
    S().requestFails = false;
    S().dialogs = 0;
}

} // namespace sdk
