#pragma once
// A rack's price tag: a world-space text on the rack; its collider is tagged "BoxPrice" so the
// player can aim at it to open the price panel.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/ui/Text.h"

#include <string>

namespace Tovanix {

class Rack;

class PriceOnShelf : public engine::Component {
    ENGINE_COMPONENT(PriceOnShelf)

    engine::Ref<engine::Renderer> outlinable; // highlighted while aimed at
    engine::Ref<engine::Text> txtProductPrice;
    engine::Ref<Rack> rack;

    // Only touches the text when it changes: racks refresh their tag every frame.
    void SetText(const std::string& text);
    const std::string& text() const;
    void SetOutline(bool on);
};

} // namespace Tovanix
