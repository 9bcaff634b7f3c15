// The headless runner's options and the test harness over the same loop.
#include "engine/Harness.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace engine;

TEST(RunnerOptions, ParsesEveryOptionAndRefusesBadValues) {
    RunnerOptions o;
    std::string err;
    ASSERT_TRUE(ParseRunnerOptions({"--headless", "--seconds", "2.5", "--data-dir", "/tmp/x", "--seed", "7",
                                    "--scene", "Demo", "--dump-prefs"},
                                   o, err))
        << err;
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(*o.seed, 7u);
    EXPECT_EQ(o.scene, "Demo");
    EXPECT_TRUE(o.dumpPrefs);

    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "3x"}, {"--seconds", "nan"}, {"--seconds", "-2"},
        {"--seed", "99999999999"}, {"--bogus"},
    };
    for (auto& args : bad) {
        RunnerOptions r;
        std::string e;
        EXPECT_FALSE(ParseRunnerOptions(args, r, e)) << args[0];
        EXPECT_FALSE(e.empty());
    }
}

namespace {
struct Counter : Component {
    ENGINE_COMPONENT(Counter)
    int frames = 0;
    void Update() override {
        ++frames;
        PlayerPrefs::SetInt("RunnerFrames", frames); // written, never flushed by the scene itself
    }
};
} // namespace

TEST(Runner, HeadlessRunStopsOnItsBudgetAndFlushesAtCleanExit) {
    SceneManager::Register("RunnerCount", [](Scene&) { GameObject::Create("c")->AddComponent<Counter>(); });
    std::string tmpl = (std::filesystem::temp_directory_path() / "petshop-runner-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    std::string dir = tmpl;
    RunnerOptions o;
    o.headless = true;
    o.frames = 30;
    o.scene = "RunnerCount";
    o.dataDir = dir;
    EXPECT_EQ(RunHeadless(o), 0);
    ASSERT_TRUE(PlayerPrefs::Open(std::filesystem::path(dir) / "prefs.db"));
    EXPECT_EQ(PlayerPrefs::GetInt("RunnerFrames", 0), 30);
    PlayerPrefs::Close(false);
    std::ifstream log(std::filesystem::path(dir) / "petshop.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("stopped after 30 frames"), std::string::npos);

    o.scene = "NoSuchScene";
    EXPECT_NE(RunHeadless(o), 0);
    std::filesystem::remove_all(dir);
}

TEST(Harness, RestartKeepsWhatWasWrittenACrashKeepsOnlyWhatWasFlushed) {
    SceneManager::Register("HarnessCount", [](Scene&) { GameObject::Create("c")->AddComponent<Counter>(); });
    Harness h;
    h.Load("HarnessCount");
    h.Frames(10);
    EXPECT_EQ(h.Get<Counter>("c")->frames, 10);
    h.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("RunnerFrames", 0), 10);
    PlayerPrefs::SetInt("RunnerFrames", 99);
    h.Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("RunnerFrames", 0), 10);
    h.Load("HarnessCount");
    h.Seconds(0.5);
    EXPECT_EQ(h.Get<Counter>("c")->frames, 30);
}
