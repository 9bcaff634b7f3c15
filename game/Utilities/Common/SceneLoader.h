#pragma once
// Scene loading by registered name with a progress and a completion callback, optionally
// stretched to a minimum duration so a loading bar has time to fill.
#include "engine/Routine.h"
#include "engine/Scene.h"

#include <functional>
#include <memory>
#include <string>

namespace Utilities::Common {

class SceneLoader {
public:
    // Progress runs 0..1; the last report before pOnCompleted is exactly 1. Both callbacks are
    // optional. An additive load of a scene already loaded reports 1 and completes at once
    // (returns null). With pAutoActive false the scene stays held at 90 % after completion:
    // release it through the returned operation. With pFixedLoadTime = T > 0 loading shows
    // 0..0.8 and the rest of T fills 0.8..1. An unregistered name is logged and returns null
    // without callbacks.
    static std::shared_ptr<engine::AsyncOperation> LoadScene(const std::string& pScene, bool pIsAdditive,
                                                             bool pAutoActive,
                                                             std::function<void(float)> pOnProgress,
                                                             std::function<void()> pOnCompleted,
                                                             float pFixedLoadTime = 0.0f);
    // Plain load at the start of the next frame, only when the scene is not loaded already.
    static void LoadScene(const std::string& pScene, bool pIsAdditive);

    // A scene that is not loaded reports 1 and completes at once. Unloading one loaded scene
    // needs engine support that is not there yet: logged, returns null without callbacks.
    static std::shared_ptr<engine::AsyncOperation> UnloadScene(const std::string& pScene,
                                                               std::function<void(float)> pOnProgress,
                                                               std::function<void()> pOnComplted);
    static std::shared_ptr<engine::AsyncOperation> UnloadScene(const engine::Scene* pScene,
                                                               std::function<void(float)> pOnProgress,
                                                               std::function<void()> pOnComplted);

private:
    static engine::Routine IELoad(std::shared_ptr<engine::AsyncOperation> op, bool autoActive,
                                  std::function<void(float)> onProgress, std::function<void()> onCompleted,
                                  float fixedLoadTime);
};

} // namespace Utilities::Common
