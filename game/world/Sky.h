#pragma once
// Turns the day clock into the sky: the sky's time, the sun's strength, the city's lit windows
// after dusk and the pedestrian interval.
#include "engine/Component.h"
#include "engine/Object.h"

#include <vector>

namespace engine {
class Light;
class Renderer;
} // namespace engine

namespace Tovanix {

class Sky : public engine::Component {
    ENGINE_COMPONENT(Sky)

    static constexpr float kDuskHoursLeft = 4.0f; // 17:00

    // Set at creation, cleared when the sky is destroyed.
    static inline Sky* ins = nullptr;

    Sky();
    Sky(const Sky& other);
    ~Sky() override;

    float timer = 0.0f; // hours left until the end of the day, as last computed
    // The value handed to the sky: 0 at night, otherwise the hours left (15 at 06:00, above 4).
    // The renderer's time of day follows it as the clock hour it stands for.
    float jDay = 0.0f;
    engine::Ref<engine::Light> light; // the sun
    float timeEndDay = 0.0f; // 75,600, set when the sky starts
    // Renderers wearing the city's window material; their emission is the lit windows.
    std::vector<engine::Ref<engine::Renderer>> materialCity;

    void SetSky();

    void Start() override;
    void Update() override;
    void Awake() override;
    void OnDestroy() override;
};

} // namespace Tovanix
