#pragma once
// Light, ambient and sky as scene data. Scripts set them; the desktop renderer reads them;
// headless runs keep them as plain state so game code behaves the same either way.
#include "engine/Component.h"
#include "engine/Math.h"

#include <vector>

namespace engine {

// A directional light (the sun): it shines along its transform's forward.
class Light final : public Component {
    ENGINE_COMPONENT(Light)

    const Vector4& color() const { return color_; }
    void SetColor(const Vector4& c) { color_ = c; }
    // 0 switches it off without disabling it; negative or non-finite values are refused.
    float intensity() const { return intensity_; }
    void SetIntensity(float intensity);
    // The way the light travels (unit length).
    Vector3 direction() const;

    // The light the renderer uses: the oldest enabled one on an active object. Null when none.
    static Light* sun();
    static std::vector<Light*> allLights();

    void OnEnable() override;
    void OnDisable() override;

private:
    Vector4 color_{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity_ = 1.0f;
};

enum class AmbientMode {
    Flat, // ambientLight everywhere, a little brighter on faces turned up than down
    Sky,  // from the sky gradient: upward faces get the zenith, downward ones the ground
};

// The sky's colours at one hour of the day.
struct SkyColors {
    Vector3 zenith{0.0f};
    Vector3 horizon{0.0f};
    Vector3 ground{0.0f};
    Vector3 sun{0.0f};    // the sun disc's glow
    float daylight = 0.0f; // 0 at night, 1 in full day
};

// Night, dawn, day and dusk blended smoothly over 24 hours and wrapped at midnight. Hours
// outside 0..24 wrap; a non-finite hour is logged and taken as noon.
SkyColors EvaluateSky(float hours);

// Frame-wide render state of the current engine (a new engine starts from the defaults).
class RenderSettings {
public:
    static AmbientMode ambientMode();
    static void SetAmbientMode(AmbientMode mode);
    // Used as is in Flat mode, and as a floor under the sky's light in Sky mode.
    static Vector4 ambientLight();
    static void SetAmbientLight(const Vector4& color);
    // Scales the sky's ambient light (Sky mode).
    static float ambientIntensity();
    static void SetAmbientIntensity(float intensity);

    // Hours, 0..24 (12 is noon): drives the sky gradient. Values outside wrap; non-finite
    // values are refused.
    static float timeOfDay();
    static void SetTimeOfDay(float hours);
    // Off: cameras clear to backgroundColor instead of drawing the sky.
    static bool skyEnabled();
    static void SetSkyEnabled(bool enabled);
    static Vector4 backgroundColor();
    static void SetBackgroundColor(const Vector4& color);

    // Linear distance fog. A fog colour with alpha 0 (the default) follows the sky's horizon.
    static bool fog();
    static void SetFog(bool enabled);
    static float fogStartDistance();
    static float fogEndDistance();
    static void SetFogRange(float start, float end); // 0 <= start < end, else refused
    static Vector4 fogColor();
    static void SetFogColor(const Vector4& color);

    // The sky at the current time of day.
    static SkyColors sky();
};

} // namespace engine
