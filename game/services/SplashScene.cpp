/*
 * Loads the game scene in one coroutine while its activation is held back, and fills the optional
 * bar as it goes. Start resets the shared flags before it starts that coroutine and schedules the
 * timeout. From 90 % on, each frame either releases the activation at once after the timeout,
 * starts the second coroutine that releases it after a delay, or adds to the count.
 */
#include "game/services/SplashScene.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "game/services/Config.h"

void SplashScene::Start() {
    count = 0.0f;
    isOutOfLoading = false;
    delayStarted_ = false;
    StartCoroutine(LoadScene());
    Invoke("Load", kOutOfLoadingSeconds, [this] { Load(); });
}

engine::Routine SplashScene::LoadScene() {
    co_await engine::NextFrame{};
    asyncOperation = engine::SceneManager::LoadSceneAsync(kGameScene, engine::LoadSceneMode::Single);
    if (!asyncOperation) {
        engine::Log::Error(engine::Str("loading: the game scene '", kGameScene, "' is not in this build"));
        co_return;
    }
    asyncOperation->SetAllowSceneActivation(false);
    while (!asyncOperation->isDone()) {
        // The load counts as ready at 0.9, so 0.45 shows as half a bar and 0.9 as a full one.
        if (progressFill) progressFill->SetFillAmount(asyncOperation->progress() / 0.9f);
        if (asyncOperation->progress() >= 0.9f) {
            if (isOutOfLoading) {
                asyncOperation->SetAllowSceneActivation(true);
            } else if (Config::FIRST_LOAD_ADS_DONE && count >= kCountNeeded) {
                // The flag stays set, so this branch holds every frame from now on: start the
                // delay once.
                if (!delayStarted_) {
                    delayStarted_ = true;
                    StartCoroutine(DelayLoadScene());
                }
            } else {
                count += engine::Time::deltaTime();
            }
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine SplashScene::DelayLoadScene() {
    co_await engine::WaitForSeconds{kActivationDelay};
    if (asyncOperation) asyncOperation->SetAllowSceneActivation(true);
}

void SplashScene::CheckAdsLoading() {
    if (Config::FIRST_LOAD_ADS_DONE && count >= kCountNeeded) {
        CancelInvoke("Load");
        isOutOfLoading = true;
    } else {
        count += engine::Time::deltaTime();
    }
}
