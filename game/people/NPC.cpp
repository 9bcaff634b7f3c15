#include "game/people/NPC.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/world/GameController.h"

#include <cmath>

namespace Tovanix {

void NPC::NPCGetComponent() {}

void NPC::Init() {
    isGoHome = false;
    counted_ = true;
    if (GameController::ins) GameController::ins->numberNPC += 1;
}

void NPC::OnEnable() {
    counted_ = false;
    // Walk toward the far end of the street from wherever it appeared.
    targetZ_ = transform()->position().z > 5.0f ? -20.0f : 30.0f;
}

void NPC::Update() {
    GameController* gc = GameController::ins;
    float speed = gc ? gc->speedNpc : 2.0f;
    engine::Vector3 p = transform()->position();
    float step = speed * engine::Time::deltaTime();
    float left = targetZ_ - p.z;
    if (std::fabs(left) > step) {
        p.z += left > 0.0f ? step : -step;
        transform()->SetPosition(p);
        return;
    }
    if (counted_ && gc) {
        gc->numberNPC -= 1;
        gc->RemoveNpcInStore(this);
    }
    counted_ = false;
    gameObject()->SetActive(false);
}

void NPC::UpgradePriority(int priority) { avoidancePriority = priority; }

} // namespace Tovanix
