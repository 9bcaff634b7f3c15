#pragma once
// The first-person player. For now only the input block that panels set.
#include "engine/Component.h"
#include "engine/Object.h"

namespace Tovanix {

class Shelves;

class CharacterControl : public engine::Component {
    ENGINE_COMPONENT(CharacterControl)

    // Set at creation, cleared when the player is destroyed.
    static inline CharacterControl* ins = nullptr;

    bool isClickUI = false; // a panel owns the input: no aim, long press or carried fixture
    bool isCanShelvesPlace = false;     // the carried fixture may be put down where it is
    engine::Ref<Shelves> shelvesHold;   // the fixture long-pressed or carried
    bool isShelvesHold = false;         // a fixture is being carried

    void Awake() override;
    void OnDestroy() override;
};

} // namespace Tovanix
