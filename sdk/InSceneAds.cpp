/*
 * Records what the game tells the in-scene ads in one static State, which the getters read back
 * and Reset returns to its defaults; nothing here takes a lock.
 */
#include "sdk/InSceneAds.h"

#include "engine/Log.h"

namespace sdk {
namespace {

struct State {
    engine::Ref<engine::Camera> camera;
    bool initialized = false;
    int age = -1;
    Gender gender = Gender::Unknown;
};

State& S() {
    static State s;
    return s;
}

} // namespace

void InSceneAds::SetMainCamera(engine::Camera* camera) {
    // A null camera is still stored after the warning, replacing the one set before.
    if (!camera) engine::Log::Warning("in-scene ads: no camera given; the ads have nothing to be seen from");
    S().camera = camera;
}

engine::Camera* InSceneAds::mainCamera() { return S().camera.Get(); }

void InSceneAds::Initialize() {
    // Repeated calls log only once.
    if (!S().initialized) engine::Log::Info("in-scene ads: initialised");
    S().initialized = true;
}

bool InSceneAds::initialized() { return S().initialized; }

void InSceneAds::SetUserAge(int age) { S().age = age; }

int InSceneAds::userAge() { return S().age; }

void InSceneAds::SetUserGender(Gender gender) { S().gender = gender; }

Gender InSceneAds::userGender() { return S().gender; }

void InSceneAds::Reset() { S() = State{}; }

} // namespace sdk
