/*
 * Counts waitTime down in a routine on the scheduler's object: Run() drops an earlier run and
 * starts IEWait(), which ends by itself or through Kill().
 */
#include "game/Utilities/Common/CustomWait.h"

#include "engine/Time.h"
#include "game/Utilities/Common/CoroutineMediator.h"
#include "game/Utilities/Common/CoroutineUtil.h"
#include "game/Utilities/Common/MiscExtension.h"

namespace Utilities::Common {

void CustomWait::Run() {
    Kill();
    completed_ = false;
    // Kept because Kill() must stop the routine on the component that owns it.
    host_ = CoroutineMediator::Instance();
    handle_ = CoroutineUtil::StartCoroutine(IEWait());
}

float CustomWait::GetProgress() const {
    // With waitTime 2 and remainTime_ 0.5 this gives 0.75.
    if (waitTime > 0.0f) return 1.0f - remainTime_ / waitTime;
    return completed_ ? 1.0f : 0.0f;
}

void CustomWait::Kill() {
    if (handle_ && host_) host_->StopCoroutine(handle_);
    handle_ = {};
    isRunning_ = false;
}

engine::Routine CustomWait::IEWait() {
    isRunning_ = true;
    // Copies: a callback may destroy this wait while it runs.
    auto started = onStart;
    MiscExtension::Raise(started);
    remainTime_ = waitTime - offsetTime;
    while (true) {
        remainTime_ -= engine::Time::deltaTime();
        if (remainTime_ <= 0.0f) {
            isRunning_ = false;
            completed_ = true;
            // Cleared before the callback, so a Kill() from inside onComplete does not try to stop
            // the routine that is still running it.
            handle_ = {};
            auto completed = onComplete;
            MiscExtension::Raise(completed);
            co_return;
        }
        // Tested after the countdown, so a frame that meets both conditions completes.
        if (breakCondition && breakCondition()) {
            isRunning_ = false;
            handle_ = {};
            co_return;
        }
        co_await engine::NextFrame();
    }
}

} // namespace Utilities::Common
