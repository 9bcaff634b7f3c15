/*
 * Shared helpers that keep no state of their own: money matching, clock text, a pulsing badge,
 * exit points and staff walking. Catalogue lookups and the off-mesh walking speed come from the
 * current GameController, and both allow for there being none. Walking asks the mesh check first,
 * then picks between the agent and a manual step.
 */
#include "game/world/GameExtension.h"

#include "engine/Random.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Text.h"
#include "game/world/GameController.h"

#include <cmath>
#include <cstdint>

namespace Tovanix {

bool GameExtension::PassMoney(float moneyPay, float moneyConfig) {
    return std::fabs(moneyPay - moneyConfig) < 0.009f;
}

std::shared_ptr<DataPriceMarket> GameExtension::SetDataItems(GoodsType goodsType) {
    GameController* gc = GameController::ins;
    if (!gc || !gc->dataPriceGoods) return nullptr;
    return gc->dataPriceGoods->Find(goodsType);
}

std::string GameExtension::TimerText(float time) {
    // Truncation toward zero as an int cast does; out-of-range floats would make that undefined.
    std::int64_t t = 0;
    // NaN and infinity leave t at 0; the clamp keeps huge finite values inside the 64-bit range.
    if (std::isfinite(time)) t = static_cast<std::int64_t>(std::fmax(std::fmin(time, 9.0e15f), -9.0e15f));
    int minutes = int((t % 3600) / 60);
    int seconds = int(t % 60);
    return engine::FormatTwoDigits(minutes) + ":" + engine::FormatTwoDigits(seconds);
}

void GameExtension::SetTimer(engine::Text* text, float time) {
    if (text) text->SetText(TimerText(time));
}

engine::Vector3 GameExtension::PointNpcGoHome() {
    int side = engine::Random::Range(0, 2);
    float x = engine::Random::Range(-18.0f, -9.0f);
    return side == 1 ? engine::Vector3(x, -0.15f, 30.0f) : engine::Vector3(x, -0.15f, -20.0f);
}

engine::TweenHandle GameExtension::DoScaleObj(engine::Transform* transform, float start, float end, float time) {
    if (!transform) return {};
    // Set before the tween is created, so the pulse does not begin from a leftover scale.
    transform->SetLocalScale(engine::Vector3(start));
    return engine::Tweens::Scale(transform, end, time)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

bool GameExtension::AgentOnMesh(const engine::NavMeshAgent* agent) {
    return agent && agent->enabled() && agent->isOnNavMesh();
}

void GameExtension::WalkStaff(engine::Transform* t, engine::NavMeshAgent* agent, const engine::Vector3& target) {
    if (AgentOnMesh(agent)) {
        agent->SetDestination(target);
        return;
    }
    constexpr float kOffMeshSpeed = 2.0f;
    GameController* gc = GameController::ins;
    // Off the mesh each call covers one frame's distance, so the caller must repeat it every
    // frame: speed 2 over 0.02 s moves 0.04.
    const float step = (gc ? gc->speedNpc : kOffMeshSpeed) * engine::Time::deltaTime();
    engine::Vector3 p = t->position();
    engine::Vector3 d = target - p;
    d.y = 0.0f;
    const float len = glm::length(d);
    // Landing exactly on the target avoids overshooting and a division by zero; the walker's own
    // height is kept.
    if (len <= step || len < 1e-6f) p = {target.x, p.y, target.z};
    else p += d * (step / len);
    t->SetPosition(p);
    // Yaw 0 faces +z, so d = (1, 0, 0) gives 90 degrees. At almost no distance the old facing
    // stays.
    if (len > 1e-4f) t->SetEulerAngles({0.0f, std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg, 0.0f});
}

} // namespace Tovanix
