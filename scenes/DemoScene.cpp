// A small scene that proves the loop until the game scene exists: a spinning object, a
// routine that reports once a second, and a launch counter kept in the preference store.
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "scenes/Scenes.h"

namespace {
using namespace engine;

struct DemoSpinner : Component {
    ENGINE_COMPONENT(DemoSpinner)
    float degreesPerSecond = 90.0f;
    void Update() override { transform()->Rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
};

struct DemoReporter : Component {
    ENGINE_COMPONENT(DemoReporter)
    Ref<Transform> spinner;

    void Start() override {
        int launches = PlayerPrefs::GetInt("DemoLaunches", 0) + 1;
        PlayerPrefs::SetInt("DemoLaunches", launches);
        PlayerPrefs::Save();
        Log::Info(Str("demo: launch number ", launches));
        StartCoroutine(Report());
    }

    Routine Report() {
        for (;;) {
            co_await WaitForSeconds(1.0f);
            float yaw = spinner ? spinner->eulerAngles().y : 0.0f;
            Log::Info(Str("demo: t=", FormatFixed(Time::time(), 2), " s, frame ", Time::frameCount(),
                          ", spinner yaw ", FormatFixed(yaw, 1)));
        }
    }
};
} // namespace

namespace scenes {

void RegisterDemoScene() {
    SceneManager::Register("Demo", [](Scene&) {
        auto* cube = GameObject::Create("Spinner");
        cube->AddComponent<DemoSpinner>();
        auto* reporter = GameObject::Create("Reporter")->AddComponent<DemoReporter>();
        reporter->spinner = cube->transform();
    });
}

} // namespace scenes
