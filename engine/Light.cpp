/*
 * Keeps the lights and the ambient, sky, background and fog settings of the current engine in one
 * system object, and works out the sky's colours for a given hour. Lights join its list when
 * enabled and leave it when disabled, and the lookups filter that list. A setter that checks its
 * input logs a warning and keeps the old value when the check fails. The stored hour goes through
 * EvaluateSky, which blends two neighbouring rows of a fixed table.
 */
#include "engine/Light.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// Per-engine state, so one test's lights and sky never leak into the next.
class LightingState final : public EngineSystem {
public:
    // In order of enabling: a light turned off and on again goes to the back, which can change
    // what sun() returns.
    std::vector<Ref<Light>> lights;
    AmbientMode ambientMode = AmbientMode::Flat;
    Vector4 ambient{0.42f, 0.44f, 0.50f, 1.0f};
    float ambientIntensity = 1.0f;
    float timeOfDay = 12.0f;
    bool sky = true;
    Vector4 background{0.19f, 0.30f, 0.47f, 1.0f};
    bool fog = false;
    float fogStart = 30.0f, fogEnd = 120.0f;
    Vector4 fogColor{0.0f};
};

// Needs a current engine; its state is made with the defaults above on first use.
LightingState& State() { return Engine::Current()->GetOrCreateSystem<LightingState>(); }

// One row of the sky table. Hours must rise strictly, since EvaluateSky divides by the gap between
// neighbours, and the 0 and 24 rows must match or the sky would jump at midnight.
struct SkyKey {
    float hour;
    Vector3 zenith, horizon, sun;
    float daylight;
};

// Keyed by hand against a phone game's stylised sky: a deep blue night, warm sunrise and
// sunset horizons, a saturated midday.
constexpr std::array<SkyKey, 9> kSkyKeys{{
    {0.0f, {0.015f, 0.025f, 0.07f}, {0.05f, 0.07f, 0.15f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {4.5f, {0.025f, 0.035f, 0.10f}, {0.10f, 0.10f, 0.20f}, {0.0f, 0.0f, 0.0f}, 0.05f},
    {6.0f, {0.20f, 0.32f, 0.62f}, {0.98f, 0.60f, 0.38f}, {1.0f, 0.62f, 0.32f}, 0.55f},
    {8.5f, {0.20f, 0.45f, 0.86f}, {0.66f, 0.80f, 0.95f}, {1.0f, 0.92f, 0.75f}, 1.0f},
    {12.0f, {0.16f, 0.42f, 0.88f}, {0.68f, 0.84f, 0.98f}, {1.0f, 0.97f, 0.88f}, 1.0f},
    {16.0f, {0.20f, 0.44f, 0.84f}, {0.72f, 0.80f, 0.90f}, {1.0f, 0.90f, 0.70f}, 1.0f},
    {18.5f, {0.22f, 0.28f, 0.58f}, {0.98f, 0.50f, 0.30f}, {1.0f, 0.50f, 0.25f}, 0.5f},
    {20.0f, {0.05f, 0.06f, 0.18f}, {0.28f, 0.16f, 0.28f}, {0.0f, 0.0f, 0.0f}, 0.08f},
    {24.0f, {0.015f, 0.025f, 0.07f}, {0.05f, 0.07f, 0.15f}, {0.0f, 0.0f, 0.0f}, 0.0f},
}};

bool Finite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

} // namespace

void Light::SetIntensity(float intensity) {
    // The negated comparison also catches NaN, which fails every ordering test; isfinite is left
    // to stop infinity.
    if (!(intensity >= 0.0f) || !std::isfinite(intensity)) {
        Log::Warning(Str("Light ", name(), ": intensity ", intensity, " refused"));
        return;
    }
    intensity_ = intensity;
}

Vector3 Light::direction() const { return transform()->forward(); }

void Light::OnEnable() { State().lights.emplace_back(this); }

void Light::OnDisable() {
    auto& list = State().lights;
    // Entries whose light has been destroyed are swept out along with this one.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<Light>& l) { return !l || l.Get() == this; }),
               list.end());
}

// A snapshot of raw pointers, good only while those lights live.
std::vector<Light*> Light::allLights() {
    std::vector<Light*> out;
    for (auto& ref : State().lights)
        if (Light* l = ref.Get(); l && l->isActiveAndEnabled()) out.push_back(l);
    return out;
}

Light* Light::sun() {
    // Same filter as allLights, so this is its first element, found without building a vector.
    for (auto& ref : State().lights)
        if (Light* l = ref.Get(); l && l->isActiveAndEnabled()) return l;
    return nullptr;
}

SkyColors EvaluateSky(float hours) {
    if (!std::isfinite(hours)) {
        Log::Warning(Str("sky: hour ", hours, " is not a number; noon is used"));
        hours = 12.0f;
    }
    // fmod keeps the sign, so -1 stays -1 and needs the 24 added to become 23; 25 becomes 1.
    hours = std::fmod(hours, 24.0f);
    if (hours < 0.0f) hours += 24.0f;
    // Finds the last row at or before the hour, stopping at the second to last so that k + 1 stays
    // inside the table. Hour 18.875 gives k = 6, between the rows for 18.5 and 20.
    std::size_t k = 0;
    while (k + 2 < kSkyKeys.size() && hours >= kSkyKeys[k + 1].hour) ++k;
    const SkyKey& a = kSkyKeys[k];
    const SkyKey& b = kSkyKeys[k + 1];
    float t = Mathf::Clamp01((hours - a.hour) / (b.hour - a.hour));
    // Smoothstep: the blend eases in and out, so its speed is zero at each row and the colours
    // show no kink there. At 18.875, t goes from 0.25 to about 0.156 and daylight comes out near
    // 0.434.
    t = t * t * (3.0f - 2.0f * t);
    SkyColors s;
    s.zenith = glm::mix(a.zenith, b.zenith, t);
    s.horizon = glm::mix(a.horizon, b.horizon, t);
    s.sun = glm::mix(a.sun, b.sun, t);
    s.daylight = a.daylight + (b.daylight - a.daylight) * t;
    // The ground below the horizon is the horizon's colour in shadow, a little warmer.
    s.ground = s.horizon * Vector3(0.42f, 0.38f, 0.34f);
    return s;
}

AmbientMode RenderSettings::ambientMode() { return State().ambientMode; }
void RenderSettings::SetAmbientMode(AmbientMode mode) { State().ambientMode = mode; }
Vector4 RenderSettings::ambientLight() { return State().ambient; }

void RenderSettings::SetAmbientLight(const Vector4& color) {
    if (!Finite(color)) {
        Log::Warning("RenderSettings: a non-finite ambient colour was refused");
        return;
    }
    State().ambient = color;
}

float RenderSettings::ambientIntensity() { return State().ambientIntensity; }

void RenderSettings::SetAmbientIntensity(float intensity) {
    if (!(intensity >= 0.0f) || !std::isfinite(intensity)) {
        Log::Warning(Str("RenderSettings: ambient intensity ", intensity, " refused"));
        return;
    }
    State().ambientIntensity = intensity;
}

float RenderSettings::timeOfDay() { return State().timeOfDay; }

void RenderSettings::SetTimeOfDay(float hours) {
    if (!std::isfinite(hours)) {
        Log::Warning(Str("RenderSettings: time of day ", hours, " refused"));
        return;
    }
    hours = std::fmod(hours, 24.0f);
    // A tiny negative hour can round to exactly 24 here; EvaluateSky then lands on the last row,
    // which equals midnight.
    State().timeOfDay = hours < 0.0f ? hours + 24.0f : hours;
}

bool RenderSettings::skyEnabled() { return State().sky; }
void RenderSettings::SetSkyEnabled(bool enabled) { State().sky = enabled; }
Vector4 RenderSettings::backgroundColor() { return State().background; }

void RenderSettings::SetBackgroundColor(const Vector4& color) {
    if (!Finite(color)) {
        Log::Warning("RenderSettings: a non-finite background colour was refused");
        return;
    }
    State().background = color;
}

bool RenderSettings::fog() { return State().fog; }
void RenderSettings::SetFog(bool enabled) { State().fog = enabled; }
float RenderSettings::fogStartDistance() { return State().fogStart; }
float RenderSettings::fogEndDistance() { return State().fogEnd; }

void RenderSettings::SetFogRange(float start, float end) {
    // An equal start and end is refused too. Start needs no finiteness test of its own, being
    // below a finite end.
    if (!(start >= 0.0f) || !(end > start) || !std::isfinite(end)) {
        Log::Warning(Str("RenderSettings: fog range ", start, "..", end, " refused"));
        return;
    }
    State().fogStart = start;
    State().fogEnd = end;
}

Vector4 RenderSettings::fogColor() { return State().fogColor; }

void RenderSettings::SetFogColor(const Vector4& color) {
    if (!Finite(color)) {
        Log::Warning("RenderSettings: a non-finite fog colour was refused");
        return;
    }
    State().fogColor = color;
}

// The setter lets only finite hours in, so the noon fallback is not reached from here.
SkyColors RenderSettings::sky() { return EvaluateSky(State().timeOfDay); }

} // namespace engine
