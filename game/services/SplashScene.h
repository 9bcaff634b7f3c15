#pragma once
// The loading scene's controller: loads the game scene in the background with its activation held
// and lets it in when the first ads are ready or time is up:
//   - 2 s after the first frame in which the first-load flag is set and at least 2 s have been
//     counted with the load at 90 % or more;
//   - in any case at the first frame, 10 s or more after this scene started, in which the load
//     stands at 90 % or more.
// All on scaled time: while the consent step holds the time scale at 0 the clock stands.
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"

#include <memory>

class SplashScene : public engine::Component {
    ENGINE_COMPONENT(SplashScene)

    static constexpr const char* kGameScene = "FurlaneScene2";
    static constexpr float kOutOfLoadingSeconds = 10.0f;
    static constexpr float kCountNeeded = 2.0f;
    static constexpr float kActivationDelay = 2.0f;

    // Scaled seconds counted while the load stood at 90 % or more.
    float count = 0.0f;
    std::shared_ptr<engine::AsyncOperation> asyncOperation;
    // Set by the 10 s call.
    bool isOutOfLoading = false;
    // Optional: a bar that follows the load.
    engine::Ref<engine::Image> progressFill;

    void Start() override;
    void Load() { isOutOfLoading = true; }
    // A per-frame variant of the rule that nothing starts.
    void CheckAdsLoading();

    bool delayStarted() const { return delayStarted_; }

private:
    engine::Routine LoadScene();
    engine::Routine DelayLoadScene();

    bool delayStarted_ = false;
};
