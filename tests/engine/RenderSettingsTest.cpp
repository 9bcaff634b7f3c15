// Light, ambient and sky as scene data, billboards, and the window's command-line options:
// what game code and the runner set, checked without a window.
#include "engine/Billboard.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/Runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Holds the text of each warning or worse logged while it is in scope. A test creates it after its
// valid calls, so the line count covers only the refusals that follow.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        Log::SetStderrEnabled(false);
        // The lambda captures nothing and gets this object back through self, so the object has to
        // stay at one address for as long as the hook is set.
        Log::SetHook(
            [](LogLevel level, std::string_view m, void* self) {
                // Stored as strings, because the view need not outlive the call.
                if (level >= LogLevel::Warning) static_cast<LogCapture*>(self)->lines.emplace_back(m);
            },
            this);
    }
    ~LogCapture() {
        // Unhooked before lines is destroyed, or a later message would be written to a dead
        // object. The hook is cleared, not put back to an earlier one, so two captures must not be
        // nested.
        Log::SetHook(nullptr, nullptr);
        Log::SetStderrEnabled(true);
    }
    // A copy's destructor would unhook the original while it still listens.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};

// One number for how far two skies differ: the lengths of three colour differences plus the
// daylight difference. Two skies that differ by 0.01 in each of the four terms are 0.04 apart. The
// ground colour is not counted.
float Distance(const SkyColors& a, const SkyColors& b) {
    return glm::length(a.zenith - b.zenith) + glm::length(a.horizon - b.horizon) + glm::length(a.sun - b.sun) +
           std::fabs(a.daylight - b.daylight);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

} // namespace

TEST(RenderSky, TheGradientWrapsAtMidnightAndNeverJumps) {
    EXPECT_LT(Distance(EvaluateSky(25.0f), EvaluateSky(1.0f)), 1e-5f);
    EXPECT_LT(Distance(EvaluateSky(-1.0f), EvaluateSky(23.0f)), 1e-5f);
    EXPECT_LT(Distance(EvaluateSky(24.0f), EvaluateSky(0.0f)), 1e-5f);
    // Small steps make small changes everywhere, across midnight too.
    float worst = 0.0f;
    // Steps of a hundredth of an hour from -0.1 to 24.11, so both the wrap at 0 and the one at 24
    // are crossed.
    for (int i = -10; i <= 2410; ++i)
        worst = std::max(worst, Distance(EvaluateSky(float(i) * 0.01f), EvaluateSky(float(i + 1) * 0.01f)));
    EXPECT_LT(worst, 0.06f); // the fastest change, at dawn, is about half that

    SkyColors noon = EvaluateSky(12.0f), night = EvaluateSky(0.0f), sunset = EvaluateSky(18.5f);
    EXPECT_FLOAT_EQ(noon.daylight, 1.0f);
    EXPECT_FLOAT_EQ(night.daylight, 0.0f);
    EXPECT_GT(glm::length(noon.zenith), 3.0f * glm::length(night.zenith));
    EXPECT_EQ(night.sun, Vector3(0.0f));
    EXPECT_GT(sunset.horizon.r, sunset.horizon.b); // a warm horizon at dusk
    EXPECT_GT(noon.zenith.b, noon.zenith.r);       // a blue sky at noon
    // The ground under the horizon is darker than the horizon itself.
    EXPECT_LT(glm::length(noon.ground), glm::length(noon.horizon));

    LogCapture log;
    // NaN falls back to noon with one warning. Had it reached the colours, the distance would be
    // NaN too, and a comparison with NaN fails.
    EXPECT_LT(Distance(EvaluateSky(kNaN), noon), 1e-6f);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(RenderSettings, EachEngineStartsFromTheDefaultsAndBadValuesAreRefused) {
    {
        // This engine is gone before the next one starts. The settings are static, so without a
        // reset between the two the values set here would show up below.
        Engine e;
        RenderSettings::SetTimeOfDay(20.0f);
        RenderSettings::SetAmbientMode(AmbientMode::Sky);
        RenderSettings::SetFog(true);
    }
    Engine e;
    EXPECT_FLOAT_EQ(RenderSettings::timeOfDay(), 12.0f);
    EXPECT_EQ(RenderSettings::ambientMode(), AmbientMode::Flat);
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_TRUE(RenderSettings::skyEnabled());

    // Hours wrap into one day: 26.5 - 24 = 2.5, and -1 + 24 = 23.
    RenderSettings::SetTimeOfDay(26.5f);
    EXPECT_FLOAT_EQ(RenderSettings::timeOfDay(), 2.5f);
    RenderSettings::SetTimeOfDay(-1.0f);
    EXPECT_FLOAT_EQ(RenderSettings::timeOfDay(), 23.0f);
    EXPECT_LT(Distance(RenderSettings::sky(), EvaluateSky(23.0f)), 1e-6f);

    // Accepted values to hold on to; the refused calls below must leave them as they are.
    RenderSettings::SetFogRange(10.0f, 50.0f);
    RenderSettings::SetAmbientIntensity(0.5f);
    const Vector4 ambient = RenderSettings::ambientLight();
    LogCapture log;
    RenderSettings::SetTimeOfDay(kNaN);
    RenderSettings::SetTimeOfDay(kInf);
    // A fog range is refused when it ends before it starts, starts below zero or has no finite
    // end.
    RenderSettings::SetFogRange(50.0f, 10.0f);
    RenderSettings::SetFogRange(-1.0f, 10.0f);
    RenderSettings::SetFogRange(0.0f, kInf);
    RenderSettings::SetAmbientIntensity(-1.0f);
    RenderSettings::SetAmbientLight(Vector4(kNaN));
    RenderSettings::SetBackgroundColor(Vector4(0, kInf, 0, 1));
    RenderSettings::SetFogColor(Vector4(kNaN, 0, 0, 1));
    // One warning for each of the nine calls since the capture began.
    EXPECT_EQ(log.lines.size(), 9u);
    EXPECT_FLOAT_EQ(RenderSettings::timeOfDay(), 23.0f);
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 10.0f);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 50.0f);
    EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity(), 0.5f);
    // Exact equality also catches a NaN that slipped in, since NaN never equals anything.
    EXPECT_EQ(RenderSettings::ambientLight(), ambient);
}

TEST(RenderLight, TheSunIsTheOldestLitLightAndFollowsItsTransform) {
    Engine e;
    EXPECT_EQ(Light::sun(), nullptr);
    auto* a = GameObject::Create("A")->AddComponent<Light>();
    auto* b = GameObject::Create("B")->AddComponent<Light>();
    EXPECT_EQ(Light::sun(), a);
    EXPECT_EQ(Light::allLights().size(), 2u);
    // Disabling the sun hands the role to the next light in the queue, here b.
    a->SetEnabled(false);
    EXPECT_EQ(Light::sun(), b);
    a->SetEnabled(true);
    EXPECT_EQ(Light::sun(), b); // re-enabled, it queues behind
    // Deactivating the object takes its light out just as disabling the component does.
    b->gameObject()->SetActive(false);
    EXPECT_EQ(Light::sun(), a);
    Destroy(a->gameObject());
    // Destruction is checked after a tick. b is still inactive, so no lit light is left.
    e.Tick(1.0f / 60.0f);
    EXPECT_EQ(Light::sun(), nullptr);

    auto* c = GameObject::Create("C")->AddComponent<Light>();
    c->transform()->SetEulerAngles({90, 0, 0});
    Vector3 d = c->direction();
    EXPECT_NEAR(d.y, -1.0f, 1e-5f); // pitched down 90 degrees, it shines straight down
    LogCapture log;
    // Both values are refused, so the intensity is still the 1 it started with.
    c->SetIntensity(-2.0f);
    c->SetIntensity(kNaN);
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_FLOAT_EQ(c->intensity(), 1.0f);
    // Zero is accepted, unlike a negative value. As it differs from the starting 1, it also shows
    // below that a copy takes over the value.
    c->SetIntensity(0.0f);
    EXPECT_FLOAT_EQ(c->intensity(), 0.0f);
    // A copy lights up on its own.
    GameObject* copy = Instantiate(c->gameObject());
    // c and its copy; a is destroyed and b inactive, so neither counts.
    EXPECT_EQ(Light::allLights().size(), 2u);
    EXPECT_FLOAT_EQ(copy->GetComponent<Light>()->intensity(), 0.0f);
}

namespace {
// Moves the camera in LateUpdate, as the camera rig does.
struct LateMover : Component {
    ENGINE_COMPONENT(LateMover)
    Vector3 to{0.0f};
    void LateUpdate() override { transform()->SetPosition(to); }
};
} // namespace

TEST(RenderBillboard, TurnsToTheCameraAfterItHasMoved) {
    Engine e;
    GameObject* camGo = GameObject::Create("Cam");
    camGo->AddComponent<Camera>();
    auto* mover = camGo->AddComponent<LateMover>();
    // The camera gets here only during the tick. A board that turned before LateUpdate would aim
    // from the old place and fail the FaceCamera check.
    mover->to = Vector3(0, 0, -10);

    struct Case {
        Billboard::Mode mode;
        Vector3 at;
    };
    // Keeps each board with its case for the checks after the tick; index 1, the FaceCamera one,
    // is used again at the end.
    std::vector<std::pair<Billboard*, Case>> boards;
    for (Case c : {Case{Billboard::Mode::ViewAligned, {3, 2, 0}}, Case{Billboard::Mode::FaceCamera, {3, 2, 0}},
                   Case{Billboard::Mode::Upright, {3, 2, 0}}}) {
        GameObject* go = GameObject::Create("Board");
        go->transform()->SetPosition(c.at);
        auto* b = go->AddComponent<Billboard>();
        b->SetMode(c.mode);
        boards.push_back({b, c});
    }
    // Set before the tick and untouched by the mover, so the rotation read afterwards is the one
    // the boards turned to.
    camGo->transform()->SetEulerAngles({20, 30, 0});
    e.Tick(1.0f / 60.0f);

    const Vector3 camPos(0, 0, -10);
    const Quaternion camRot = camGo->transform()->rotation();
    for (auto& [b, c] : boards) {
        Transform* t = b->transform();
        // From (0, 0, -10) to (3, 2, 0) is (3, 2, 10), about (0.28, 0.19, 0.94) once normalised.
        Vector3 toBoard = Normalized(c.at - camPos);
        switch (c.mode) {
        // Takes the camera's rotation whole; where the board stands plays no part.
        case Billboard::Mode::ViewAligned: EXPECT_LT(Quat::Angle(t->rotation(), camRot), 0.01f); break;
        case Billboard::Mode::FaceCamera:
            EXPECT_NEAR(glm::dot(t->forward(), toBoard), 1.0f, 1e-5f); // from the camera's new place
            break;
        case Billboard::Mode::Upright: {
            // Upright turns about the vertical only, so the height difference is dropped: (3, 0,
            // 10) gives about (0.29, 0, 0.96), and up stays vertical.
            Vector3 flat = Normalized(Vector3(toBoard.x, 0, toBoard.z));
            EXPECT_NEAR(glm::dot(t->forward(), flat), 1.0f, 1e-5f);
            EXPECT_NEAR(t->up().y, 1.0f, 1e-5f);
            break;
        }
        }
    }

    // Without a camera nothing turns.
    camGo->SetActive(false);
    Quaternion before = boards[1].first->transform()->rotation();
    // Moved so that a board still following the camera would have to turn; an unchanged rotation
    // then means something.
    boards[1].first->transform()->SetPosition({-5, 0, 0});
    e.Tick(1.0f / 60.0f);
    EXPECT_LT(Quat::Angle(boards[1].first->transform()->rotation(), before), 1e-4f);
}

TEST(RenderRunnerOptions, WindowOptionsParseAndBadOnesAreRefused) {
    RunnerOptions o;
    std::string err;
    ASSERT_TRUE(ParseRunnerOptions({"--scene", "RenderDemo", "--frames", "120", "--screenshot", "/tmp/a.png", "--stats",
                                    "--fps", "0", "--size", "800x600", "--no-vsync", "--fullscreen"},
                                   o, err))
        << err;
    EXPECT_EQ(o.screenshot, "/tmp/a.png");
    EXPECT_TRUE(o.stats);
    // fps is optional, and an empty one does not equal 0, so this tells an explicit zero from the
    // option left out.
    EXPECT_EQ(o.fps, 0);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_FALSE(o.vsync);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(*o.frames, 120);

    RunnerOptions d;
    // No arguments at all is valid and leaves the defaults.
    ASSERT_TRUE(ParseRunnerOptions({}, d, err));
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 720);
    EXPECT_TRUE(d.vsync);
    EXPECT_FALSE(d.fps.has_value());

    // Values that are missing, empty, out of range, not numbers or followed by extra text, and a
    // screenshot asked for without a window.
    const std::vector<std::vector<std::string>> bad = {
        {"--screenshot"},        {"--screenshot", ""}, {"--headless", "--screenshot", "x.png"},
        {"--fps", "-1"},         {"--fps", "fast"},    {"--fps", "5000"},
        {"--size", "800"},       {"--size", "800x"},   {"--size", "10x10"},
        {"--size", "800x600x2"},
    };
    for (auto& args : bad) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check that
        // refusal gives a reason.
        RunnerOptions r;
        std::string e;
        EXPECT_FALSE(ParseRunnerOptions(args, r, e)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(e.empty());
    }
}
