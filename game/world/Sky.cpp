/*
 * Derives the sky's state from the day clock on each update: the hours left set the time of day,
 * sun strength, window glow and pedestrian interval.
 */
#include "game/world/Sky.h"

#include "engine/Light.h"
#include "engine/Renderer.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"

namespace Tovanix {

Sky::Sky() = default;
Sky::Sky(const Sky& other) = default;
Sky::~Sky() = default;

void Sky::Awake() { ins = this; }

void Sky::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void Sky::Start() { timeEndDay = GameController::kEndOfDaySeconds; }

void Sky::Update() { SetSky(); }

void Sky::SetSky() {
    float now = InforNewDay::ins ? InforNewDay::ins->currentTime : InforNewDay::kStartOfDaySeconds;
    // With the day ending at 75,600 s, 06:00 (21,600 s) gives h = 15, sun 1.5 and clock hour 6;
    // 17:00 gives exactly 4, which already counts as night.
    float h = (timeEndDay - now) / 3600.0f;
    timer = h;
    bool night = h <= kDuskHoursLeft;
    jDay = night ? 0.0f : h;
    // The renderer wants the clock hour: midnight for night, else the hour the hours left stand for.
    engine::RenderSettings::SetTimeOfDay(night ? 0.0f : timeEndDay / 3600.0f - h);
    if (auto* sun = light.Get()) sun->SetIntensity(night ? 0.0f : h / 10.0f);
    if (GameController::ins) GameController::ins->cooldownPedestrian = night ? 6.0f : 3.0f;
    for (auto& r : materialCity)
        if (auto* renderer = r.Get()) renderer->material.emission = night;
}

} // namespace Tovanix
