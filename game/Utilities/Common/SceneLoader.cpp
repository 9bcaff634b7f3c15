/*
 * Starts scene loads and unloads through the engine and follows the asynchronous ones with a
 * coroutine that turns engine progress into callbacks. The callback form of LoadScene first
 * forbids activation, then hands the operation to IELoad, which reports progress, optionally pads
 * the time, completes and at last lets the scene in if asked. UnloadScene shares that coroutine
 * with no padding and no activation step. Requests with nothing to do are answered at once, inside
 * the call.
 */
#include "game/Utilities/Common/SceneLoader.h"

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "game/Utilities/Common/CoroutineUtil.h"
#include "game/Utilities/Common/MiscExtension.h"

#include <algorithm>
#include <cmath>

namespace Utilities::Common {
namespace {

// GetSceneByName may give null, which counts as not loaded.
bool IsLoaded(const std::string& name) {
    const engine::Scene* s = engine::SceneManager::GetSceneByName(name);
    return s && s->isLoaded();
}

// Keeps the order IELoad ends with, 1 first and completion second, so callers can treat both paths
// alike. Both callbacks run before the calling method returns.
void ReportDone(const std::function<void(float)>& onProgress, const std::function<void()>& onCompleted) {
    MiscExtension::Raise(onProgress, 1.0f);
    MiscExtension::Raise(onCompleted);
}

} // namespace

std::shared_ptr<engine::AsyncOperation> SceneLoader::LoadScene(const std::string& pScene, bool pIsAdditive,
                                                               bool pAutoActive,
                                                               std::function<void(float)> pOnProgress,
                                                               std::function<void()> pOnCompleted,
                                                               float pFixedLoadTime) {
    if (!engine::SceneManager::Exists(pScene)) {
        engine::Log::Error(engine::Str("SceneLoader: no scene named '", pScene, "' is registered"));
        return nullptr;
    }
    // Only an additive request is cut short here; a Single load of a scene already loaded goes
    // ahead and loads it again.
    if (pIsAdditive && IsLoaded(pScene)) {
        ReportDone(pOnProgress, pOnCompleted);
        return nullptr;
    }
    auto op = engine::SceneManager::LoadSceneAsync(
        pScene, pIsAdditive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single);
    if (!op) return nullptr;
    // Must come before IELoad starts: the hold is what lets the callbacks run ahead of activation.
    op->SetAllowSceneActivation(false);
    // An infinite time would keep the tail in IELoad from ever ending, so it counts as no fixed
    // time.
    if (!std::isfinite(pFixedLoadTime)) pFixedLoadTime = 0.0f;
    if (!CoroutineUtil::StartCoroutine(
            IELoad(op, pAutoActive, std::move(pOnProgress), std::move(pOnCompleted), pFixedLoadTime))) {
        // No scheduler to follow it: let the load finish on its own rather than hold it for ever.
        op->SetAllowSceneActivation(pAutoActive);
    }
    return op;
}

void SceneLoader::LoadScene(const std::string& pScene, bool pIsAdditive) {
    // Applies to both modes: unlike the callback form, a Single load of a loaded scene does
    // nothing here.
    if (IsLoaded(pScene)) return;
    engine::SceneManager::LoadScene(pScene, pIsAdditive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single);
}

std::shared_ptr<engine::AsyncOperation> SceneLoader::UnloadScene(const std::string& pScene,
                                                                 std::function<void(float)> pOnProgress,
                                                                 std::function<void()> pOnComplted) {
    if (!IsLoaded(pScene)) {
        ReportDone(pOnProgress, pOnComplted);
        return nullptr;
    }
    auto op = engine::SceneManager::UnloadSceneAsync(pScene);
    if (!op) return nullptr;
    CoroutineUtil::StartCoroutine(IELoad(op, false, std::move(pOnProgress), std::move(pOnComplted), 0.0f));
    return op;
}

std::shared_ptr<engine::AsyncOperation> SceneLoader::UnloadScene(const engine::Scene* pScene,
                                                                 std::function<void(float)> pOnProgress,
                                                                 std::function<void()> pOnComplted) {
    if (!pScene || !pScene->isLoaded()) {
        ReportDone(pOnProgress, pOnComplted);
        return nullptr;
    }
    return UnloadScene(pScene->name(), std::move(pOnProgress), std::move(pOnComplted));
}

// Takes its arguments by value because the coroutine outlives the call that started it; references
// would dangle after the first co_await.
engine::Routine SceneLoader::IELoad(std::shared_ptr<engine::AsyncOperation> op, bool autoActive,
                                    std::function<void(float)> onProgress, std::function<void()> onCompleted,
                                    float fixedLoadTime) {
    constexpr float kFakeShare = 0.2f;
    MiscExtension::Raise(onProgress, 0.0f);
    const double start = engine::Time::realtimeSinceStartupAsDouble();
    // With a fixed time the loading part is shifted down by 0.2, leaving the last fifth of the bar
    // to the tail.
    const float offset = fixedLoadTime > 0.0f ? kFakeShare : 0.0f;

    // Loading: the engine holds a load at 0.9 until activation is allowed; that is our 100 %.
    double extra = 0.0;
    for (bool first = true;; first = false) {
        float p = engine::Mathf::Clamp01(op->progress() / 0.9f);
        // The first pass never ends the loop, so even an operation already finished gets one
        // progress report and one frame's wait. If loading took 1.2 s of a fixed 3 s, extra is
        // 1.8; without a fixed time it is not positive and the tail is skipped.
        if (!first && (op->isDone() || p >= 1.0f)) {
            extra = double(fixedLoadTime) - (engine::Time::realtimeSinceStartupAsDouble() - start);
            break;
        }
        // Engine progress 0.45 gives p = 0.5, shown as 0.3 with a fixed time and 0.5 without. The
        // max hides the negative values while p is below 0.2.
        MiscExtension::Raise(onProgress, std::max(0.0f, p - offset));
        co_await engine::NextFrame();
    }

    // Tail: the rest of the fixed load time fills 0.8..1. Counted on unscaled time so that a
    // paused game (time scale 0) still gets its scene.
    if (extra > 0.0) {
        double t = 0.0;
        while (true) {
            co_await engine::NextFrame();
            t += engine::Time::unscaledDeltaTime();
            if (t > extra) break;
            // With extra = 1.8 and t = 0.9 this reports 0.8 + 0.2 * 0.5 = 0.9.
            MiscExtension::Raise(onProgress, (1.0f - kFakeShare) + kFakeShare * float(t / extra));
        }
    }

    MiscExtension::Raise(onProgress, 1.0f);
    MiscExtension::Raise(onCompleted);
    // Activation comes last, so onCompleted runs while the new scene is still held.
    if (autoActive) op->SetAllowSceneActivation(true);
}

} // namespace Utilities::Common
