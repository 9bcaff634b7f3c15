#pragma once
// Small stateless helpers the whole store world shares.
#include "engine/Math.h"
#include "engine/Tween.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/GoodsType.h"

#include <memory>
#include <string>

namespace engine {
class Text;
class Transform;
} // namespace engine

namespace engine {
class NavMeshAgent;
}

namespace Tovanix {

class GameExtension {
public:
    GameExtension() = delete;

    // Paid or typed amounts against the amount due: equal when less than a cent apart.
    static bool PassMoney(float moneyPay, float moneyConfig);

    // The shared catalogue entry of a type in GameController::ins's catalogue (last row wins);
    // null when there is no controller, no catalogue or no row of that type.
    static std::shared_ptr<DataPriceMarket> SetDataItems(GoodsType goodsType);

    // "mm:ss" of whole seconds, hours dropped (3725 s -> "02:05"). Non-finite time shows 00:00.
    static std::string TimerText(float time);
    static void SetTimer(engine::Text* text, float time);

    // Where a leaving customer or visitor walks to: one of two street ends, x in [-18, -9].
    static engine::Vector3 PointNpcGoHome();
    // Whether the agent is switched on and stands on the navigation mesh.
    static bool AgentOnMesh(const engine::NavMeshAgent* agent);
    // Sends a staff member to `target`: by its agent on the mesh, else (a scene without one) straight
    // over the floor at the customers' speed, turned the way it walks.
    static void WalkStaff(engine::Transform* t, engine::NavMeshAgent* agent, const engine::Vector3& target);

    // A badge that pulses for ever: scale jumps to `start`, then goes linearly to `end` and back.
    static engine::TweenHandle DoScaleObj(engine::Transform* transform, float start, float end, float time);
};

} // namespace Tovanix
