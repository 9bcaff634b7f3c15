// The scene loader's progress sequence, its stretched tail, held activation and the at-once cases.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/Utilities/Common/SceneLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Utilities::Common;

namespace {

constexpr float kFrame = 0.125f; // the simulated load of 0.5 s takes exactly four frames
// Kept outside the fixture because the scene builders are registered once for the whole suite and
// capture nothing. SetUp sets it back to zero for each test.
int builds = 0;

// Load() starts the loader with callbacks that write into the fixture, the tests tick the engine,
// and then the recorded reports are compared. Completion stores the last progress value seen
// before it, which is how the order of the final 1 and the completion call is checked.
struct Loader : ::testing::Test {
    static void SetUpTestSuite() {
        engine::SceneManager::Register("UtilLoaderStart", [](engine::Scene&) { engine::GameObject::Create("start"); });
        engine::SceneManager::Register("UtilLoaderTarget", [](engine::Scene&) {
            ++builds;
            engine::GameObject::Create("target");
        });
    }
    void SetUp() override {
        builds = 0;
        engine::Log::SetStderrEnabled(false);
        engine::Log::SetHook([](engine::LogLevel l, std::string_view, void* self) {
            if (l == engine::LogLevel::Error) ++static_cast<Loader*>(self)->errors;
        }, this);
        // A static setting that outlives the test's engine, as does the time scale. TearDown puts
        // both back because some tests change them.
        engine::SceneManager::SetSimulatedLoadSeconds(0.5f);
        e.LoadSceneNow("UtilLoaderStart");
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        engine::SceneManager::SetSimulatedLoadSeconds(0.5f);
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // Starts a load that records every report, and whether completion came right after a 1.
    std::shared_ptr<engine::AsyncOperation> Load(bool additive, bool autoActive, float fixedTime) {
        return SceneLoader::LoadScene(
            "UtilLoaderTarget", additive, autoActive,
            [this](float p) {
                progress.push_back(p);
                frames.push_back(int(engine::Time::frameCount()));
            },
            [this] {
                completedAtFrame = int(engine::Time::frameCount());
                // A completion with no report before it leaves -1, which cannot be mistaken for a
                // real progress value.
                lastBeforeCompletion = progress.empty() ? -1.0f : progress.back();
            },
            fixedTime);
    }
    // Rules that hold for a finished load: reports stay within 0 and 1, never go down, and the
    // last one before completion is exactly 1. The ASSERT leaves only this helper, so the calling
    // test carries on after it.
    void ExpectWellFormed() {
        ASSERT_FALSE(progress.empty());
        for (std::size_t i = 0; i < progress.size(); ++i) {
            EXPECT_GE(progress[i], 0.0f) << i;
            EXPECT_LE(progress[i], 1.0f) << i;
            if (i) {
                EXPECT_GE(progress[i], progress[i - 1]) << i;
            }
        }
        EXPECT_EQ(lastBeforeCompletion, 1.0f);
    }

    engine::Engine e;
    std::vector<float> progress;
    std::vector<int> frames;
    int completedAtFrame = -1;
    float lastBeforeCompletion = -1;
    int errors = 0;
};

} // namespace

TEST_F(Loader, WithoutFixedTimeProgressFollowsTheEngineAndCompletesAtItsPlateau) {
    auto op = Load(false, true, 0.0f);
    ASSERT_NE(op, nullptr);
    e.RunFrames(4, kFrame);
    // Each frame is a quarter of the 0.5 s load, hence the steps of 0.25. There are six reports
    // from the call and four frames together, so more than one can fall in the same frame.
    const std::vector<float> expected = {0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_EQ(progress.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(progress[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(completedAtFrame, 4);
    ExpectWellFormed();
    // Completion is reported one frame before the scene is swapped in, so a completion callback
    // cannot yet find the new scene's objects.
    EXPECT_EQ(engine::SceneManager::GetSceneByName("UtilLoaderTarget"), nullptr); // activates next frame
    e.Tick(kFrame);
    EXPECT_NE(engine::SceneManager::GetSceneByName("UtilLoaderTarget"), nullptr);
    EXPECT_EQ(engine::SceneManager::GetSceneByName("UtilLoaderStart"), nullptr); // single mode replaced it
    EXPECT_EQ(builds, 1);
}

TEST_F(Loader, AFastLoadIsStretchedToTheFixedTime) {
    Load(false, true, 2.0f);
    e.RunFrames(4, kFrame); // 0.5 s: loading done, shown as 0.8 at most
    ASSERT_FALSE(progress.empty());
    EXPECT_LE(progress.back(), 0.8f + 1e-6f);
    EXPECT_NEAR(progress.back(), 0.55f, 1e-5f);
    EXPECT_EQ(completedAtFrame, -1);
    // Twelve frames are the 1.5 s left between the end of loading and the fixed time. The tail
    // reaches 1 at frame 16, exactly 2.0 s, but completion waits until that time has been passed,
    // in frame 17.
    e.RunFrames(12, kFrame); // through 2.0 s the tail climbs 0.8 .. 1
    EXPECT_NEAR(progress.back(), 1.0f, 1e-5f);
    EXPECT_EQ(completedAtFrame, -1);
    e.Tick(kFrame); // first frame past the fixed time
    EXPECT_EQ(completedAtFrame, 17);
    ExpectWellFormed();
    // The call and the four loading frames gave reports 0 to 4, so index 5 is the first of the
    // tail. One frame of the 1.5 s left gives 0.8 + 0.2 * 0.125 / 1.5, about 0.817.
    std::size_t tailStart = 5;
    EXPECT_NEAR(progress[tailStart], 0.8f + 0.2f * (0.125f / 1.5f), 1e-5f);
}

TEST_F(Loader, TheTailEndsAtTimeScaleZero) {
    // Scaled time stands still here, so a tail measured with it would never end. The fixed time is
    // eight frames of unscaled time, and twelve are run to leave room.
    engine::Time::SetTimeScale(0.0f);
    Load(false, true, 1.0f);
    e.RunFrames(12, kFrame);
    EXPECT_NE(completedAtFrame, -1);
    ExpectWellFormed();
    e.Tick(kFrame);
    EXPECT_NE(engine::SceneManager::GetSceneByName("UtilLoaderTarget"), nullptr);
}

TEST_F(Loader, ASlowLoadIsNotStretchedFurther) {
    engine::SceneManager::SetSimulatedLoadSeconds(1.0f);
    // Loading takes eight frames while the fixed time is over after four, so no tail is left to
    // play and completion comes with the end of loading.
    Load(true, true, 0.5f);
    e.RunFrames(8, kFrame);
    EXPECT_EQ(completedAtFrame, 8); // loading took longer than the fixed time: done at once
    ExpectWellFormed();
}

// Completion is still reported at frame 4 but means only that loading is done. The operation then
// rests at 0.9 for as long as the caller withholds permission, and the scene appears one tick
// after it is given.
TEST_F(Loader, WithoutAutoActivationTheSceneStaysHeldForTheCaller) {
    auto op = Load(true, false, 0.0f);
    e.RunFrames(10, kFrame);
    EXPECT_EQ(completedAtFrame, 4);
    EXPECT_EQ(engine::SceneManager::GetSceneByName("UtilLoaderTarget"), nullptr);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    op->SetAllowSceneActivation(true);
    e.Tick(kFrame);
    EXPECT_NE(engine::SceneManager::GetSceneByName("UtilLoaderTarget"), nullptr);
    EXPECT_NE(engine::SceneManager::GetSceneByName("UtilLoaderStart"), nullptr); // additive
}

TEST_F(Loader, AdditiveLoadOfALoadedSceneCompletesAtOnce) {
    e.LoadSceneNow("UtilLoaderTarget", engine::LoadSceneMode::Additive);
    ASSERT_EQ(builds, 1);
    auto op = Load(true, true, 2.0f);
    // Null here means there was nothing to wait for, not a failure: the single report of 1 and the
    // completion have both been made before the call returns.
    EXPECT_EQ(op, nullptr);
    EXPECT_EQ(progress, (std::vector<float>{1.0f}));
    EXPECT_NE(completedAtFrame, -1);
    // More than enough frames for a real load, to show that none was started behind the early
    // completion.
    e.RunFrames(10, kFrame);
    EXPECT_EQ(builds, 1);

    // A single-mode load of it loads it again.
    progress.clear();
    EXPECT_NE(Load(false, true, 0.0f), nullptr);
    e.RunFrames(6, kFrame);
    EXPECT_EQ(builds, 2);
}

// This overload takes no callbacks. One tick of 0.125 s is enough for the scene to be built, so it
// does not wait out the simulated 0.5 s.
TEST_F(Loader, PlainLoadOnlyWhenNotLoaded) {
    SceneLoader::LoadScene("UtilLoaderTarget", true);
    e.Tick(kFrame);
    EXPECT_EQ(builds, 1);
    SceneLoader::LoadScene("UtilLoaderTarget", true);
    e.Tick(kFrame);
    EXPECT_EQ(builds, 1);
}

TEST_F(Loader, UnknownNamesAndUnloads) {
    int calls = 0;
    auto count = [&](float) { ++calls; };
    // An unknown name also returns null, but neither callback runs and an error is logged. A
    // caller that waits for completion must therefore check for this case itself.
    EXPECT_EQ(SceneLoader::LoadScene("NoSuchScene", false, true, count, [&] { ++calls; }), nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_GE(errors, 1);

    std::vector<float> unload;
    bool done = false;
    // Unloading a scene that is not loaded counts as already done: one report of 1, then
    // completion, and no operation to wait on.
    EXPECT_EQ(SceneLoader::UnloadScene("UtilLoaderTarget", [&](float p) { unload.push_back(p); }, [&] { done = true; }),
              nullptr);
    EXPECT_EQ(unload, (std::vector<float>{1.0f}));
    EXPECT_TRUE(done);

    // A loaded scene unloads on its own: progress ends at 1, then completion, and its objects are gone.
    done = false;
    unload.clear();
    // Additive, so the start scene stays loaded when the target is taken away again.
    e.LoadSceneNow("UtilLoaderTarget", engine::LoadSceneMode::Additive);
    ASSERT_NE(engine::SceneManager::GetSceneByName("UtilLoaderTarget"), nullptr);
    auto op = SceneLoader::UnloadScene(engine::SceneManager::GetSceneByName("UtilLoaderTarget"),
                                       [&](float p) { unload.push_back(p); }, [&] { done = true; });
    ASSERT_NE(op, nullptr);
    // The cap makes an unload that never finishes fail the check below instead of hanging the
    // test.
    for (int i = 0; i < 5 && !done; ++i) e.Tick(kFrame);
    EXPECT_TRUE(done);
    EXPECT_TRUE(op->isDone());
    ASSERT_FALSE(unload.empty());
    EXPECT_FLOAT_EQ(unload.back(), 1.0f);
    EXPECT_EQ(engine::SceneManager::GetSceneByName("UtilLoaderTarget"), nullptr);
}
