#pragma once
// A tutorial hand: an image over the control it points at, following it wherever it is laid
// out, and pulsing so the eye finds it. It points at the first of its targets that is on screen
// (or at the buy button of a catalogue tile, made at run time) and is not drawn while none is.
// It never takes a tap.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/world/GoodsType.h"

#include <vector>

namespace Tovanix {

class TutorialHand : public engine::Component {
    ENGINE_COMPONENT(TutorialHand)

    static constexpr float kPulse = 0.12f;   // of its size
    static constexpr float kPulseHz = 1.5f;

    std::vector<engine::Ref<engine::RectTransform>> targets;
    GoodsType tileType = GoodsType::Null; // the tile of this type's buy button, when set
    engine::Vector2 offset{0.0f, 0.0f};   // from the target's centre, canvas units
    engine::Ref<engine::Image> image;

    // What it points at now, or null.
    engine::RectTransform* Target() const;
    // Puts the hand over its target at once (also done every frame).
    void Follow();

    void OnEnable() override;
    void LateUpdate() override;
};

} // namespace Tovanix
