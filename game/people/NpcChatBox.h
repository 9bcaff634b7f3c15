#pragma once
// A customer's speech bubble: one short line at a time over its head, turned to whoever it
// speaks to. A line is never cut short nor queued: a Talk while one shows is dropped.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace engine {
class Camera;
}

namespace Tovanix {

class NpcChatBox : public engine::Component {
    ENGINE_COMPONENT(NpcChatBox)

    static constexpr float kPopSeconds = 0.75f;
    static constexpr float kShowSeconds = 3.0f; // unscaled: it runs on while the game is paused or slowed

    std::vector<std::string> listTalk; // the lines, by line id
    engine::Ref<engine::Text> txtTalk;
    engine::Ref<engine::Image> img; // pops in
    engine::Ref<engine::GameObject> bubble;
    engine::Ref<engine::Canvas> canvas; // world canvas; it is the part that turns
    engine::Ref<engine::Camera> worldCamera;

    // The canvas is seen through the game's main camera.
    void AddCamera();
    // Shows line `id` (line 0, logged, for an id it has no line for).
    void Talk(int id);
    bool isShowing() const;
    // Where the bubble turns to now: the player, or in the checkout view the cashier's point.
    static bool FacingTarget(engine::Vector3& out);

    void Update() override;
    void OnDisable() override;

private:
    void Face();
    engine::Routine HideLater();
    engine::RoutineHandle hide_;
};

} // namespace Tovanix
