// Frustum culling: which registered renderers are switched off, when the culler tests again,
// and the objects and cameras that go missing.
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "game/Utilities/Components/OcclusionCulledRenderer.h"
#include "game/Utilities/Components/OcclusionCuller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Utilities::Components;
using engine::Vector3;

namespace {

constexpr float kFrame = 0.02f;

// Each test builds its camera and culled objects, ticks the engine, then reads the outcome from
// the enabled flag of the meshes. The culler is created first, so it is there when the culled
// objects start and register with it.
struct Culling : ::testing::Test {
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        // The fixture travels through the hook's user pointer because the lambda captures nothing.
        // The text is copied into a string, as the view need not outlive the call.
        engine::Log::SetHook([](engine::LogLevel l, std::string_view m, void* self) {
            if (l >= engine::LogLevel::Warning) static_cast<Culling*>(self)->logged.emplace_back(m);
        }, this);
        culler = engine::GameObject::Create("culler")->AddComponent<OcclusionCuller>();
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it has to be removed before the fixture is
        // destroyed.
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // A camera at the origin looking along +Z, square view, 60 degrees, far plane at 100.
    engine::Camera* MakeCamera() {
        // Field of view and near plane are left at the camera's defaults, and the expected results
        // depend on them. Changing those defaults shifts the edges that the box cases are measured
        // against.
        auto* cam = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
        cam->SetAspect(1.0f);
        cam->SetFarClipPlane(100.0f);
        return cam;
    }
    // Fills the renderer list by hand, so CacheRenderers is not involved in these tests. The
    // static flag must be set before the next tick, because the component acts on it when it
    // starts.
    engine::MeshRenderer* MakeCulled(const std::string& name, Vector3 at, bool isStatic = false) {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* mesh = go->AddComponent<engine::MeshRenderer>();
        auto* culled = go->AddComponent<OcclusionCulledRenderer>();
        culled->isStatic = isStatic;
        culled->renderers = {mesh};
        return mesh;
    }

    std::vector<std::string> logged;
    engine::Engine e;
    OcclusionCuller* culler = nullptr;
};

} // namespace

// The centre at x 6.2 is outside the edge at 5.77, yet the object must stay visible because its
// box reaches back in. A test of centres alone would hide it. The other hidden cases lie well
// outside: at z 20 the half-height is about 11.5, far below 30.
TEST_F(Culling, BoxesInAndOutOfView) {
    MakeCamera();
    struct Case {
        const char* name;
        Vector3 at;
        bool visible;
    } cases[] = {
        {"ahead", {0, 0, 10}, true},
        {"behind", {0, 0, -10}, false},
        {"far right", {50, 0, 10}, false},
        {"beyond far plane", {0, 0, 150}, false},
        {"straddling the edge", {6.2f, 0, 10}, true}, // half-width at z 10 is about 5.77
        {"inside near plane", {0, 0, 0.1f}, true},     // the box reaches past the near plane
        {"high up", {0, 30, 20}, false},
    };
    std::vector<engine::MeshRenderer*> meshes;
    for (const auto& c : cases) meshes.push_back(MakeCulled(c.name, c.at));
    // A single tick is enough for the culler to find the camera, set itself up and run the first
    // test.
    e.Tick(kFrame);
    ASSERT_TRUE(culler->initialized);
    int visible = 0;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        EXPECT_EQ(meshes[i]->enabled(), cases[i].visible) << cases[i].name;
        // A true adds one, so the expected total comes from the table, here 3, and stays right
        // when cases are added.
        visible += cases[i].visible;
    }
    EXPECT_EQ(culler->visibleCount, visible);
}

// Until a camera exists the culler stays uninitialized and leaves renderers as they are, so even
// an object behind the later camera is shown. It looks again each frame, which is why one tick
// after the camera appears is enough.
TEST_F(Culling, WaitsForACameraFrameByFrame) {
    auto* behind = MakeCulled("behind", {0, 0, -10});
    e.RunFrames(5, kFrame);
    EXPECT_FALSE(culler->initialized);
    EXPECT_TRUE(behind->enabled());
    MakeCamera();
    e.Tick(kFrame);
    EXPECT_TRUE(culler->initialized);
    EXPECT_FALSE(behind->enabled());
}

TEST_F(Culling, TestsAgainOnlyWhenTheCameraMovesOrTurns) {
    engine::Camera* cam = MakeCamera();
    auto* ahead = MakeCulled("ahead", {0, 0, 10});
    auto* behind = MakeCulled("behind", {0, 0, -10});
    e.Tick(kFrame);
    ASSERT_FALSE(behind->enabled());

    // Switching the mesh on by hand works as a probe: any new test would switch it off again, so
    // it stays on only while the culler skips testing.
    behind->SetEnabled(true); // a still camera does not look again
    e.RunFrames(3, kFrame);
    EXPECT_TRUE(behind->enabled());

    cam->transform()->SetPosition({0, 0, 0.01f}); // a small move is a move
    e.Tick(kFrame);
    EXPECT_FALSE(behind->enabled());

    // Half a turn about Y makes the camera look along -Z, which swaps the two objects: the one
    // behind is now in view and the one ahead is not.
    cam->transform()->SetEulerAngles({0, 180, 0});
    e.Tick(kFrame);
    EXPECT_TRUE(behind->enabled());
    EXPECT_FALSE(ahead->enabled());
    EXPECT_EQ(culler->visibleCount, 1);
}

TEST_F(Culling, DisablingShowsEverythingAndReenablingTestsAgain) {
    MakeCamera();
    auto* behind = MakeCulled("behind", {0, 0, -10});
    auto* ahead = MakeCulled("ahead", {0, 0, 10});
    e.Tick(kFrame);
    ASSERT_FALSE(behind->enabled());
    // Everything is shown inside this call, with no tick needed. The frames that follow check that
    // a disabled culler does not hide anything again.
    culler->SetEnabled(false);
    EXPECT_TRUE(behind->enabled());
    EXPECT_TRUE(ahead->enabled());
    e.RunFrames(2, kFrame);
    EXPECT_TRUE(behind->enabled());
    culler->SetEnabled(true); // the camera has not moved, yet the next frame tests
    e.Tick(kFrame);
    EXPECT_FALSE(behind->enabled());
    EXPECT_TRUE(ahead->enabled());
}

TEST_F(Culling, StaticObjectsGetOneTestAtStart) {
    engine::Camera* cam = MakeCamera();
    // Lets the culler initialize with the camera before the static objects appear, so their single
    // test at start has something to test against.
    e.Tick(kFrame);
    auto* hidden = MakeCulled("static behind", {0, 0, -10}, true);
    auto* shown = MakeCulled("static ahead", {0, 0, 10}, true);
    e.Tick(kFrame);
    EXPECT_FALSE(hidden->enabled());
    EXPECT_TRUE(shown->enabled());
    EXPECT_TRUE(culler->culledRenderers.empty()); // never registered
    // This turn would flip both results if static objects were tested again.
    cam->transform()->SetEulerAngles({0, 180, 0});
    e.RunFrames(2, kFrame);
    EXPECT_FALSE(hidden->enabled()); // stays hidden: it is not tested again
    EXPECT_TRUE(shown->enabled());
}

TEST_F(Culling, MissingRenderersObjectsAndCamerasAreSkipped) {
    engine::Camera* cam = MakeCamera();
    auto* ahead = MakeCulled("ahead", {0, 0, 10});
    auto* gone = MakeCulled("gone", {0, 0, -10});
    auto* holder = MakeCulled("loses its mesh", {0, 0, -20});
    e.Tick(kFrame);
    engine::Destroy(gone->gameObject());
    // Only the mesh is destroyed here. Its object and the culled component live on and stay
    // registered, so the count of 2 is this one plus the object ahead, and the culler has to cope
    // with a missing entry in the renderer list.
    engine::Destroy(holder); // the component's renderer only
    e.Tick(kFrame);
    EXPECT_EQ(culler->culledRenderers.size(), 2u); // the destroyed object unregistered itself

    engine::Destroy(cam->gameObject());
    e.RunFrames(2, kFrame); // no camera: nothing tested, nothing touched
    EXPECT_TRUE(ahead->enabled());

    engine::Camera* second = MakeCamera();
    // The new camera faces the other way, so hiding the object ahead proves that the test used
    // this camera and not a remembered view.
    second->transform()->SetEulerAngles({0, 180, 0});
    e.Tick(kFrame); // the new main camera is taken up and tested with at once
    EXPECT_FALSE(ahead->enabled());
    auto* culled = engine::GameObject::Find("loses its mesh")->GetComponent<OcclusionCulledRenderer>();
    // With its only renderer gone, the component reports itself outside whatever planes it is
    // given, and not visible. A null camera is the opposite case: it counts as inside, so nothing
    // would be hidden for want of a camera.
    EXPECT_FALSE(culled->InSidePlanes({}));
    EXPECT_FALSE(culled->IsVisible());
    EXPECT_TRUE(culled->InsideCamera(nullptr));
}

TEST_F(Culling, CachingSchemes) {
    auto* self = engine::GameObject::Create("self");
    auto* own = self->AddComponent<engine::MeshRenderer>();
    auto* c = self->AddComponent<OcclusionCulledRenderer>();
    // Called directly, without a tick, to see each scheme on its own. The scheme is not set here,
    // so this also fixes the default: the object's own renderer.
    c->CacheRenderers();
    ASSERT_EQ(c->renderers.size(), 1u);
    EXPECT_EQ(c->renderers[0], own);

    auto* bare = engine::GameObject::Create("bare")->AddComponent<OcclusionCulledRenderer>();
    // Borrowed from another object, so it is easy to tell whether a failed lookup cleared or
    // replaced the list.
    engine::Ref<engine::Renderer> kept(own);
    bare->renderers = {kept};
    bare->CacheRenderers(); // no renderer of its own: warned, left as it was
    EXPECT_EQ(bare->renderers.size(), 1u);
    ASSERT_FALSE(logged.empty());
    // The warning is compared word for word, including the component name it uses, so rewording
    // the message breaks this test.
    EXPECT_EQ(logged.back(), "bare has DistanceCulledRenderer component with SELF caching scheme but has no renderer component!");

    auto* parent = engine::GameObject::Create("parent");
    auto* a = engine::GameObject::Create("a", parent->transform())->AddComponent<engine::MeshRenderer>();
    auto* inactive = engine::GameObject::Create("b", parent->transform());
    auto* b = inactive->AddComponent<engine::MeshRenderer>();
    // Renderers on inactive children must be collected too, and the list follows child order, a
    // before b.
    inactive->SetActive(false);
    auto* group = parent->AddComponent<OcclusionCulledRenderer>();
    group->scheme = RendererCachingScheme::Children;
    group->CacheRenderers();
    ASSERT_EQ(group->renderers.size(), 2u);
    EXPECT_EQ(group->renderers[0], a);
    EXPECT_EQ(group->renderers[1], b);

    group->scheme = RendererCachingScheme::Manual;
    // Emptied first so that any collecting would show up as new entries; the manual scheme must
    // leave the list alone.
    group->renderers.clear();
    group->CacheRenderers();
    EXPECT_TRUE(group->renderers.empty());
}

// The component already registered itself in the first tick. Two more calls must still leave one
// entry, so that a single UnRegister removes it completely.
TEST_F(Culling, RegistrationHasNoDuplicates) {
    MakeCamera();
    MakeCulled("ahead", {0, 0, 10});
    e.Tick(kFrame);
    auto* culled = engine::GameObject::Find("ahead")->GetComponent<OcclusionCulledRenderer>();
    culler->Register(culled);
    culler->Register(culled);
    EXPECT_EQ(culler->culledRenderers.size(), 1u);
    culler->UnRegister(culled);
    EXPECT_TRUE(culler->culledRenderers.empty());
    EXPECT_EQ(OcclusionCuller::Instance(), culler);
}
