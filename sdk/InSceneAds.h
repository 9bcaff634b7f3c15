#pragma once
// Stand-in for the in-scene advertising SDK: it is given the camera the ads are seen from,
// initialised, and told the player's age and gender; it places its ads by itself (here: nowhere).
#include "engine/Camera.h"
#include "engine/Object.h"

namespace sdk {

enum class Gender { Unknown, Male, Female };

class InSceneAds {
public:
    static void SetMainCamera(engine::Camera* camera);
    static engine::Camera* mainCamera();
    static void Initialize();
    static bool initialized();
    static void SetUserAge(int age);
    static int userAge(); // -1 until told
    static void SetUserGender(Gender gender);
    static Gender userGender();
    static void Reset();
};

} // namespace sdk
