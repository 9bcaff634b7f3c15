#pragma once
// A delivery box's flaps: shut while the box is closed, gone once it is open, so a closed box
// never looks open and empty.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace Tovanix {

class Box;

class BoxLid : public engine::Component {
    ENGINE_COMPONENT(BoxLid)

    engine::Ref<Box> box;
    engine::Ref<engine::GameObject> lid;

    void LateUpdate() override;
};

} // namespace Tovanix
