#pragma once
// The trash can: a box thrown at it flies in and is gone from the world and the saved box list,
// whatever it still holds. The tutorial points at it.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

namespace Tovanix {

class Box;

class TrashCan : public engine::Component {
    ENGINE_COMPONENT(TrashCan)

    static constexpr float kFlySeconds = 0.2f;
    static constexpr int kTutorialStep = 7;

    // Set at creation, cleared when the can is destroyed.
    static inline TrashCan* ins = nullptr;

    engine::Ref<engine::Renderer> outLine;

    // The box stays in the world and in the lists during its flight and is removed on arrival.
    void DestroyGameObj(Box* box);

    void Awake() override;
    void OnDestroy() override;
};

} // namespace Tovanix
