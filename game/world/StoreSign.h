#pragma once
// The open/closed sign's faces: they read the store's status, whoever changed it (a tap on the
// sign, the end of the day, a load).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/ui/Text.h"

#include <string_view>
#include <vector>

namespace Tovanix {

class StoreSign : public engine::Component {
    ENGINE_COMPONENT(StoreSign)

    static constexpr std::string_view kOpen = "OPEN";
    static constexpr std::string_view kClosed = "CLOSED";

    std::vector<engine::Ref<engine::Text>> faces;
    engine::Ref<engine::Renderer> board; // takes the colour of the word
    engine::Vector4 openColor{0.35f, 0.76f, 0.42f, 1.0f};
    engine::Vector4 closedColor{0.91f, 0.33f, 0.24f, 1.0f};

    // The word for a stored status (1 open, anything else closed).
    static std::string_view WordFor(int statusStore);
    // Shows the current status now; Update keeps it so.
    void Refresh();

    void Start() override;
    void Update() override;

private:
    int shown_ = -1;
};

} // namespace Tovanix
