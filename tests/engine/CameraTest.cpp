// Cameras: projection in our frame, the main camera, frustum culling and the virtual-camera rig.
#include "engine/Camera.h"
#include "engine/CameraRig.h"
#include "engine/GeometryUtility.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/VirtualCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace engine;

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    // Compares axis by axis, so eps bounds each coordinate and not the distance. A NaN fails the
    // comparison and counts as not near.
    if (glm::all(glm::lessThanEqual(glm::abs(a - b), Vector3(eps)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Provides an engine, a screen of known size and the list of logged warnings. The preparation is
// done in the constructor and not in SetUp, so the rig fixture can override SetUp without calling
// a base version and still get it.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() {
        // The pixel values expected in the tests assume this size. It is shared state, so the
        // destructor sets it again after tests that resize the screen.
        Screen::SetSize(1920, 1080);
        Log::SetStderrEnabled(false);
        Log::SetHook(
            [](LogLevel level, std::string_view m, void* self) {
                if (level >= LogLevel::Warning) static_cast<CameraTest*>(self)->warnings.emplace_back(m);
            },
            this);
    }
    ~CameraTest() override {
        // The destructor body runs before the members go, so the hook is gone before warnings and
        // the engine are destroyed.
        Log::SetHook(nullptr, nullptr);
        Log::SetStderrEnabled(true);
        Screen::SetSize(1920, 1080);
    }
    // Angles are Euler degrees. The object gets its pose before the camera is added.
    Camera* MakeCamera(std::string name, const Vector3& position = Vec3::zero, const Vector3& euler = Vec3::zero) {
        GameObject* go = GameObject::Create(std::move(name));
        go->transform()->SetPositionAndRotation(position, Quat::Euler(euler));
        return go->AddComponent<Camera>();
    }

    Engine e;
    std::vector<std::string> warnings;
};

// --- projection ---

struct ProjectionCase {
    const char* label;
    Vector3 cameraPosition;
    Vector3 cameraEuler;
    Vector3 world;
    Vector3 screen; // expected pixels, z = distance in front
};

// With a 60 degree vertical view at 16:9, at distance d the screen's top edge is d * tan 30 up
// and its right edge that times 16/9 across.
const float kTan30 = std::tan(30.0f * Mathf::Deg2Rad);
// At distance 10 the top edge is 5.77 up and the right edge 10.26 across.
const float kAspect = 1920.0f / 1080.0f;

TEST_F(CameraTest, WorldPointsLandWhereTheyShould) {
    // Pixels count from the bottom left corner. "quarter down-left" uses half the way to each
    // edge, so it lands at 960 - 480 = 480 and 540 - 270 = 270. A point behind the camera is told
    // by its negative z, not by x and y.
    const ProjectionCase cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {960, 540, 10}},
        {"right edge", {0, 0, 0}, {0, 0, 0}, {10 * kTan30 * kAspect, 0, 10}, {1920, 540, 10}},
        {"left edge", {0, 0, 0}, {0, 0, 0}, {-10 * kTan30 * kAspect, 0, 10}, {0, 540, 10}},
        {"top edge, y up", {0, 0, 0}, {0, 0, 0}, {0, 10 * kTan30, 10}, {960, 1080, 10}},
        {"quarter down-left", {0, 0, 0}, {0, 0, 0}, {-5 * kTan30 * kAspect, -5 * kTan30, 10}, {480, 270, 10}},
        {"moved camera", {5, 2, -3}, {0, 0, 0}, {5, 2, 7}, {960, 540, 10}},
        // Turned +90 about Y the camera looks along +X and its right is -Z.
        {"yawed ahead", {0, 0, 0}, {0, 90, 0}, {4, 0, 0}, {960, 540, 4}},
        {"yawed, right", {0, 0, 0}, {0, 90, 0}, {4, 0, -4 * kTan30 * kAspect}, {1920, 540, 4}},
        // Pitched +90 about X it looks down; its up is +Z.
        {"looking down", {0, 10, 0}, {90, 0, 0}, {0, 0, 0}, {960, 540, 10}},
        {"looking down, up is +Z", {0, 10, 0}, {90, 0, 0}, {0, 0, 10 * kTan30}, {960, 1080, 10}},
        {"behind", {0, 0, 0}, {0, 0, 0}, {0, 0, -10}, {960, 540, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Camera* cam = MakeCamera("cam", c.cameraPosition, c.cameraEuler);
        // The tolerance is a twentieth of a pixel.
        EXPECT_TRUE(Near(cam->WorldToScreenPoint(c.world), c.screen, 0.05f));
        Destroy(cam->gameObject());
        // A tick of zero length carries out the Destroy without moving time, so cameras do not
        // pile up between cases.
        e.Tick(0.0f);
    }
}

TEST_F(CameraTest, ScreenAndWorldRoundTrip) {
    // Turned about three axes and moved, so a swapped axis or a wrong order of rotations cannot
    // cancel out.
    Camera* cam = MakeCamera("cam", {1, 2, 3}, {20, 130, 5});
    // Given in the camera's own frame, in front of it; the third is off screen to the left.
    const Vector3 local[] = {{0, 0, 5}, {2, -1, 8}, {-30, 10, 20}, {0.5f, 0.5f, 200}};
    for (const Vector3& l : local) {
        Vector3 p = cam->transform()->TransformPoint(l);
        Vector3 screen = cam->WorldToScreenPoint(p);
        // z is the depth along the view axis, not the straight distance to the point: the third
        // point has depth 20 although it is about 37 away.
        EXPECT_NEAR(screen.z, l.z, 1e-3f);
        // The depth in z is what makes the way back unique; a pixel alone stands for a whole ray.
        EXPECT_TRUE(Near(cam->ScreenToWorldPoint(screen), p, 1e-3f));
        // The ray through that pixel passes through the point.
        Ray ray = cam->ScreenPointToRay(screen);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // Projects the point onto the ray. The formula needs a direction of unit length, and its
        // result equals the point only if the ray passes through it.
        Vector3 along = ray.origin + ray.direction * glm::dot(p - ray.origin, ray.direction);
        EXPECT_TRUE(Near(along, p, 1e-3f));
    }
}

TEST_F(CameraTest, RayFromTheCentreIsTheForwardAxisFromTheNearPlane) {
    Camera* cam = MakeCamera("cam", {3, 1, 0}, {10, 45, 0});
    Ray ray = cam->ScreenPointToRay({960, 540, 0});
    Vector3 forward = cam->transform()->forward();
    EXPECT_TRUE(Near(ray.direction, forward, 1e-5f));
    // Rays start on the near plane, here at the default 0.3 in front of the camera, and not at the
    // camera itself.
    EXPECT_TRUE(Near(ray.origin, Vector3(3, 1, 0) + forward * 0.3f, 1e-5f));
    // Pixels right of centre aim to the camera's right, pixels above it upward.
    EXPECT_GT(glm::dot(cam->ScreenPointToRay({1500, 540, 0}).direction, cam->transform()->right()), 0.1f);
    EXPECT_GT(glm::dot(cam->ScreenPointToRay({960, 900, 0}).direction, cam->transform()->up()), 0.1f);
}

TEST_F(CameraTest, ViewportAndScreenAgree) {
    Camera* cam = MakeCamera("cam");
    // Viewport coordinates run from 0 to 1 across the screen: 960 / 1920 = 0.5 and 270 / 1080 =
    // 0.25. The depth passes through unchanged.
    EXPECT_TRUE(Near(cam->ScreenToViewportPoint({960, 270, 5}), {0.5f, 0.25f, 5}));
    EXPECT_TRUE(Near(cam->ViewportToScreenPoint({1, 1, 2}), {1920, 1080, 2}));
    EXPECT_TRUE(Near(cam->ViewportToWorldPoint({0.5f, 0.5f, 7}), {0, 0, 7}));
    EXPECT_TRUE(Near(cam->ViewportToWorldPoint({1, 0.5f, 10}), {10 * kTan30 * kAspect, 0, 10}));
}

TEST_F(CameraTest, MatricesKeepOurFrameAndGLDepth) {
    Camera* cam = MakeCamera("cam", {0, 1, 0}, {0, 90, 0});
    // View space: the camera at the origin looking down +Z, its right on +X.
    Vector4 ahead = cam->viewMatrix() * Vector4(5, 1, 0, 1);
    EXPECT_TRUE(Near(Vector3(ahead), {0, 0, 5}, 1e-5f));
    Vector4 right = cam->viewMatrix() * Vector4(0, 1, -2, 1);
    EXPECT_TRUE(Near(Vector3(right), {2, 0, 0}, 1e-5f));
    // Near plane at depth -1, far plane at +1.
    auto depth = [&](float d) {
        Vector4 clip = cam->viewProjection() * Vector4(d, 1, 0, 1);
        return clip.z / clip.w;
    };
    EXPECT_NEAR(depth(0.3f), -1.0f, 1e-4f);
    EXPECT_NEAR(depth(1000.0f), 1.0f, 1e-4f);
    EXPECT_TRUE(Near(cam->viewProjection()[0], (cam->projectionMatrix() * cam->viewMatrix())[0]));
}

TEST_F(CameraTest, AspectFollowsTheScreen) {
    Camera* cam = MakeCamera("cam");
    EXPECT_FLOAT_EQ(cam->aspect(), 1920.0f / 1080.0f);
    // The camera is not told about the change; it has to take the aspect from the screen when
    // asked.
    Screen::SetSize(800, 600);
    EXPECT_FLOAT_EQ(cam->aspect(), 800.0f / 600.0f);
    EXPECT_TRUE(Near(cam->WorldToScreenPoint({0, 0, 10}), {400, 300, 10}));
    Screen::SetSize(0, 600); // a minimised window
    // A width of 0 would spoil the aspect, so the call is ignored and the last good size stays.
    EXPECT_EQ(Screen::width(), 800);
    // An aspect set by hand wins over the screen's until ResetAspect.
    cam->SetAspect(2.0f);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 800.0f / 600.0f);
}

TEST_F(CameraTest, BadLensValuesAreRefused) {
    Camera* cam = MakeCamera("cam");
    // Six refused calls, each with its own warning. 0 and 180 degrees are themselves outside the
    // permitted range; a near plane at 2000 would lie beyond the far plane at 1000, and a far
    // plane at 0.1 before the near plane at 0.3.
    cam->SetFieldOfView(0.0f);
    cam->SetFieldOfView(180.0f);
    cam->SetFieldOfView(std::nanf(""));
    cam->SetNearClipPlane(-1.0f);
    cam->SetNearClipPlane(2000.0f);
    cam->SetFarClipPlane(0.1f);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.3f);
    EXPECT_FLOAT_EQ(cam->farClipPlane(), 1000.0f);
    EXPECT_EQ(warnings.size(), 6u);
}

// --- which camera is main ---

TEST_F(CameraTest, MainIsTheDeepestUsableCamera) {
    // Without a camera the result is null, so callers have to check it.
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* low = MakeCamera("low");
    Camera* high = MakeCamera("high");
    high->SetDepth(1.0f);
    EXPECT_EQ(Camera::main(), high);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{low, high}));

    // Two separate ways to take a camera out of the choice: disabling the component and
    // deactivating its object. Both hold at once, without a tick.
    high->SetEnabled(false);
    EXPECT_EQ(Camera::main(), low);
    high->SetEnabled(true);
    high->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), low);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{low}));
    high->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), high);

    Destroy(high->gameObject());
    // The destroyed camera is out of the choice once the tick has run.
    e.Tick(0.0f);
    EXPECT_EQ(Camera::main(), low);
}

TEST_F(CameraTest, OnADepthTieTheMainCameraTagWinsThenTheOlder) {
    Camera* first = MakeCamera("first");
    Camera* second = MakeCamera("second");
    // Equal depth and no tag: the camera made first wins.
    EXPECT_EQ(Camera::main(), first);
    second->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), second);
    first->SetDepth(0.5f); // depth still comes first
    EXPECT_EQ(Camera::main(), first);
}

// --- frustum ---

TEST_F(CameraTest, FrustumKeepsBoxesInViewAndCullsTheRest) {
    struct BoxCase {
        const char* label;
        Bounds box;
        bool visible;
    };
    Camera* cam = MakeCamera("cam");
    // Bounds take a centre and a full size. The box beyond the far plane starts at 1095, past
    // 1000; the one before the near plane ends at 0.15, short of 0.3. The wide wall has its
    // corners outside the view but still crosses it, so a test of the corners alone would cull it
    // wrongly.
    const BoxCase cases[] = {
        {"ahead", Bounds({0, 0, 10}, {1, 1, 1}), true},
        {"behind", Bounds({0, 0, -10}, {1, 1, 1}), false},
        {"far right", Bounds({100, 0, 10}, {1, 1, 1}), false},
        {"above", Bounds({0, 50, 10}, {1, 1, 1}), false},
        {"straddling the left edge", Bounds({-10 * kTan30 * kAspect, 0, 10}, {1, 1, 1}), true},
        {"beyond the far plane", Bounds({0, 0, 1100}, {10, 10, 10}), false},
        {"before the near plane", Bounds({0, 0, 0.1f}, {0.1f, 0.1f, 0.1f}), false},
        {"around the camera", Bounds({0, 0, 0}, {50, 50, 50}), true},
        {"wide wall across the view", Bounds({0, 0, 20}, {500, 1, 1}), true},
    };
    auto planes = GeometryUtility::CalculateFrustumPlanes(cam);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, c.box), c.visible);
    }
    // The plane normals point into the view, so a point inside has a positive distance to each
    // plane.
    for (const Plane& p : planes) EXPECT_GT(p.GetDistanceToPoint({0, 0, 10}), 0.0f);

    cam->transform()->SetRotation(Quat::Euler(0, 90, 0)); // now looking along +X
    // The planes are a snapshot, so they must be calculated again after the camera has turned.
    planes = GeometryUtility::CalculateFrustumPlanes(cam);
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds({10, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, Bounds({0, 0, 10}, {1, 1, 1})));
}

TEST_F(CameraTest, FrustumOfNoCameraCullsNothing) {
    // The cast makes the null a camera pointer. Without a camera the planes let even a box a
    // million units behind the origin pass, and one warning is logged.
    auto planes = GeometryUtility::CalculateFrustumPlanes(static_cast<const Camera*>(nullptr));
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds({0, 0, -1e6f}, {1, 1, 1})));
    EXPECT_EQ(warnings.size(), 1u);
}

TEST(Bounds, GrowsAndContains) {
    // Centre 1 with a size of 2 along x spans 0 to 2.
    Bounds b({1, 0, 0}, {-2, 2, 2}); // a negative size counts as its magnitude
    EXPECT_TRUE(Near(b.min(), {0, -1, -1}));
    EXPECT_TRUE(Near(b.max(), {2, 1, 1}));
    // A point exactly on the surface counts as inside.
    EXPECT_TRUE(b.Contains({2, 1, 1}));
    EXPECT_FALSE(b.Contains({2.01f, 0, 0}));
    b.Encapsulate(Vector3(-3, 0, 0));
    EXPECT_TRUE(Near(b.min(), {-3, -1, -1}));
    // x now runs from -3 to 2, so the centre moves to -0.5.
    EXPECT_TRUE(Near(b.center, {-0.5f, 0, 0}));
    b.Encapsulate(Bounds({0, 5, 0}, {1, 1, 1}));
    EXPECT_TRUE(Near(b.max(), {2, 5.5f, 1}));
    // This box starts at x = 2, exactly where b ends: touching counts as intersecting. The next
    // one starts at 3.5 and misses.
    EXPECT_TRUE(b.Intersects(Bounds({2.5f, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(b.Intersects(Bounds({4, 0, 0}, {1, 1, 1})));
}

// --- the virtual-camera rig ---

class CameraRigTest : public CameraTest {
protected:
    void SetUp() override {
        // Placed away from both virtual cameras, so reaching the player's pose shows that the rig
        // moved it.
        Camera* cam = MakeCamera("Main Camera", {0, 0, -20});
        rig = cam->gameObject()->AddComponent<CameraRig>();
        player = MakeVirtual("player", {0, 1, 0}, {0, 0, 0});
        cutIn = MakeVirtual("cutIn", {10, 5, 0}, {0, 90, 0});
        // Inactive from the start, so the player is the one live camera until a test switches this
        // one on.
        cutIn->gameObject()->SetActive(false);
        // With kDt = 0.1 a blend takes 4 frames, and 2 frames are half of it. The frame counts in
        // the tests below follow from this.
        rig->SetDefaultBlendTime(0.4f);
        e.Tick(kDt); // the first live camera is a cut
    }
    VirtualCamera* MakeVirtual(std::string name, const Vector3& position, const Vector3& euler, int priority = 10) {
        GameObject* go = GameObject::Create(std::move(name));
        go->transform()->SetPositionAndRotation(position, Quat::Euler(euler));
        auto* v = go->AddComponent<VirtualCamera>();
        v->SetPriority(priority);
        return v;
    }
    // The rig drives the transform of the object it sits on, which is the camera's.
    Transform* camera() const { return rig->transform(); }
    ::testing::AssertionResult At(const VirtualCamera* v) const {
        // Position is checked first and rotation second, so a failure says which of the two is
        // off. The angle is in degrees.
        auto pos = Near(camera()->position(), v->transform()->position(), 1e-4f);
        if (!pos) return pos;
        float angle = Quat::Angle(camera()->rotation(), v->transform()->rotation());
        if (angle > 0.05f) return ::testing::AssertionFailure() << "turned " << angle << " degrees away";
        return ::testing::AssertionSuccess();
    }

    static constexpr float kDt = 0.1f;
    CameraRig* rig = nullptr;
    VirtualCamera* player = nullptr;
    VirtualCamera* cutIn = nullptr;
};

TEST_F(CameraRigTest, FirstLiveCameraIsACut) {
    EXPECT_TRUE(At(player));
    EXPECT_FALSE(rig->IsBlending());
    EXPECT_EQ(rig->ActiveVirtualCamera(), player);
}

TEST_F(CameraRigTest, BlendIsHalfwayAtHalfTimeAndArrivesAtTheBlendTime) {
    cutIn->gameObject()->SetActive(true); // same priority, activated last
    // Halfway between (0, 1, 0) and (10, 5, 0) is (5, 3, 0), and half of the 90 degree turn is 45.
    e.RunFrames(2, kDt);
    EXPECT_EQ(rig->ActiveVirtualCamera(), cutIn);
    EXPECT_TRUE(rig->IsBlending());
    // The ease-in-out curve crosses one half at half time.
    EXPECT_TRUE(Near(camera()->position(), {5, 3, 0}, 1e-4f));
    EXPECT_NEAR(Quat::Angle(camera()->rotation(), player->transform()->rotation()), 45.0f, 0.05f);
    e.RunFrames(1, kDt);
    EXPECT_GT(camera()->position().x, 5.0f); // eased: the third quarter covers more than a quarter
    // A linear blend would cover exactly 2.5 of the 10 units in this quarter.
    EXPECT_GT(camera()->position().x - 5.0f, 2.5f);
    e.RunFrames(1, kDt);
    EXPECT_TRUE(At(cutIn));
    EXPECT_FALSE(rig->IsBlending());
    cutIn->transform()->SetPosition({12, 5, 0}); // after the blend the camera sticks to it
    e.RunFrames(1, kDt);
    EXPECT_TRUE(At(cutIn));
}

TEST_F(CameraRigTest, DeactivatingBlendsBackToTheNextLiveCamera) {
    cutIn->gameObject()->SetActive(true);
    e.RunFrames(4, kDt);
    ASSERT_TRUE(At(cutIn));
    cutIn->gameObject()->SetActive(false);
    // The blend back takes the default time too and passes the same midpoint.
    e.RunFrames(2, kDt);
    EXPECT_EQ(rig->ActiveVirtualCamera(), player);
    EXPECT_TRUE(Near(camera()->position(), {5, 3, 0}, 1e-4f));
    e.RunFrames(2, kDt);
    EXPECT_TRUE(At(player));
}

TEST_F(CameraRigTest, AnInterruptedBlendStartsFromWhereTheCameraIs) {
    cutIn->gameObject()->SetActive(true);
    e.RunFrames(2, kDt);
    Vector3 middle = camera()->position();
    cutIn->gameObject()->SetActive(false);
    // The midpoint is about 5.4 from either end, so staying within 1 of it rules out a restart
    // from the second camera's pose.
    e.RunFrames(1, kDt);
    // One eased step from the middle: close to it, nowhere near either end.
    EXPECT_LT(Distance(camera()->position(), middle), 1.0f);
    // Four frames after the interruption: the new blend runs for the full 0.4 s, although it has
    // just half the way to go.
    e.RunFrames(3, kDt);
    EXPECT_TRUE(At(player));
}

TEST_F(CameraRigTest, PriorityDecides) {
    // Below the player's 10, so switching it on last does not help it.
    cutIn->SetPriority(5);
    cutIn->gameObject()->SetActive(true);
    e.RunFrames(2, kDt);
    EXPECT_EQ(rig->ActiveVirtualCamera(), player);
    EXPECT_TRUE(At(player));
    // Raised while active: the new priority counts without activating the camera again.
    cutIn->SetPriority(20);
    e.RunFrames(4, kDt);
    EXPECT_TRUE(At(cutIn));
    // Of two at the same priority the one activated last is live.
    VirtualCamera* other = MakeVirtual("other", {0, 0, 30}, {0, 0, 0}, 20);
    e.RunFrames(4, kDt);
    EXPECT_EQ(rig->ActiveVirtualCamera(), other);
    // Off and on without a frame between is enough to make it the most recently activated, so it
    // wins the tie at 20.
    cutIn->gameObject()->SetActive(false);
    cutIn->gameObject()->SetActive(true);
    e.RunFrames(4, kDt);
    EXPECT_EQ(rig->ActiveVirtualCamera(), cutIn);
}

TEST_F(CameraRigTest, ZeroBlendTimeCuts) {
    rig->SetDefaultBlendTime(0.0f);
    cutIn->gameObject()->SetActive(true);
    // One frame suffices, and no blend is left running.
    e.RunFrames(1, kDt);
    EXPECT_TRUE(At(cutIn));
    EXPECT_FALSE(rig->IsBlending());
    // A negative time is refused with a warning and the previous value stays.
    rig->SetDefaultBlendTime(-1.0f);
    EXPECT_FLOAT_EQ(rig->defaultBlendTime(), 0.0f);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(CameraRigTest, BlendFollowsScaledTimeUnlessToldOtherwise) {
    cutIn->gameObject()->SetActive(true);
    // With game time stopped the blend begins but makes no progress, though the 5 frames would be
    // longer than the whole 0.4 s.
    Time::SetTimeScale(0.0f);
    e.RunFrames(5, kDt);
    EXPECT_TRUE(rig->IsBlending());
    EXPECT_TRUE(At(player));
    rig->SetIgnoreTimeScale(true);
    // Unscaled time still moves on by 0.1 per frame, so the waiting blend finishes in 4.
    e.RunFrames(4, kDt);
    EXPECT_TRUE(At(cutIn));
}

TEST_F(CameraRigTest, WithoutVirtualCamerasTheCameraIsLeftAlone) {
    player->gameObject()->SetActive(false);
    e.RunFrames(3, kDt);
    EXPECT_EQ(rig->ActiveVirtualCamera(), nullptr);
    // The camera stays where the last virtual camera left it. The position set by hand below also
    // survives, since the rig writes nothing while none is live.
    EXPECT_TRUE(Near(camera()->position(), {0, 1, 0}));
    camera()->SetPosition({7, 7, 7});
    e.RunFrames(3, kDt);
    EXPECT_TRUE(Near(camera()->position(), {7, 7, 7}));
    // One coming back after none is a cut, like the first.
    cutIn->gameObject()->SetActive(true);
    e.RunFrames(1, kDt);
    EXPECT_TRUE(At(cutIn));
}

TEST_F(CameraRigTest, CustomCurveShapesTheBlend) {
    // One frame is a quarter of the blend. On a straight line that is (2.5, 2, 0), a quarter of
    // the way from (0, 1, 0) to (10, 5, 0).
    rig->SetBlendCurve([](float t) { return t; });
    cutIn->gameObject()->SetActive(true);
    e.RunFrames(1, kDt);
    EXPECT_TRUE(Near(camera()->position(), {2.5f, 2, 0}, 1e-4f));
}

} // namespace
