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

    const std::string aFile = (std::filesystem::temp_directory_path() / "petshop-runner-not-a-dir").string();
    std::ofstream(aFile) << "x";
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "3x"}, {"--seconds", "nan"}, {"--seconds", "-2"},
        {"--seed", "99999999999"}, {"--bogus"},
        // A missing value never swallows the next option.
        {"--data-dir", "--headless"}, {"--scene", "--dump-prefs"}, {"--press", "--seconds", "1"},
        {"--data-dir", ""}, {"--scene", ""}, {"--seconds", "1", "--frames", "2"}, {"--data-dir", aFile},
        {"--set-pref", "SaveMoney=float:lots"}, {"--load-prefs", "/nonexistent/prefs.json"},
    };
    for (auto& args : bad) {
        RunnerOptions r;
        std::string e;
        EXPECT_FALSE(ParseRunnerOptions(args, r, e)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(e.empty());
    }
    std::filesystem::remove(aFile);
}

TEST(RunnerOptions, PrefAssignmentsReadTypedValues) {
    struct Case {
        const char* text;
        PrefEntry want;
    };
    const Case good[] = {
        {"SaveMoney=float:1234.5", {"SaveMoney", 1234.5f}},
        {"SaveEnergy=int:-7", {"SaveEnergy", -7}},
        {"Name=string:a=b:c", {"Name", std::string("a=b:c")}},
        {"Empty=string:", {"Empty", std::string()}},
    };
    for (const Case& c : good) {
        PrefEntry e;
        std::string err;
        ASSERT_TRUE(ParsePrefAssignment(c.text, e, err)) << c.text << ": " << err;
        EXPECT_EQ(e.key, c.want.key);
        EXPECT_EQ(e.value, c.want.value) << c.text;
    }
    for (const char* bad : {"SaveMoney", "=int:1", "SaveMoney=1", "SaveMoney=double:1", "SaveMoney=float:nan",
                            "SaveMoney=float:1e99", "SaveEnergy=int:3000000000", "SaveEnergy=int:1.5",
                            "SaveEnergy=int:"}) {
        PrefEntry e;
        std::string err;
        EXPECT_FALSE(ParsePrefAssignment(bad, e, err)) << bad;
        EXPECT_FALSE(err.empty());
    }
}

TEST(RunnerOptions, PrefsDumpReadsBackWhatTheDumpWrites) {
    const std::string dir = (std::filesystem::temp_directory_path() / "petshop-dump-src").string();
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(PlayerPrefs::Open(std::filesystem::path(dir) / "prefs.db"));
    PlayerPrefs::SetFloat("SaveMoney", 0.1f);
    PlayerPrefs::SetInt("SaveEnergy", 2147483647);
    PlayerPrefs::SetString("SaveDataBox", "[{\"a\": \"\u00e9\"}]\n");
    const std::string dump = PlayerPrefs::DumpJson();
    const auto written = PlayerPrefs::KeysForDump();
    PlayerPrefs::Close(false);
    std::filesystem::remove_all(dir);

    std::vector<PrefEntry> read;
    std::string err;
    ASSERT_TRUE(ParsePrefsDump(dump, read, err)) << err;
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].key, written[i].key);
        EXPECT_EQ(read[i].value, written[i].value) << read[i].key; // floats bit for bit
    }

    const char* bad[] = {
        "", "{}", "[1]", "[{\"key\": \"a\", \"type\": \"int\"}]",
        "[{\"key\": \"a\", \"type\": \"int\", \"value\": 1.5}]",
        "[{\"key\": \"a\", \"type\": \"float\", \"value\": null}]",
        "[{\"key\": \"a\", \"type\": \"string\", \"value\": 3}]",
        "[{\"key\": \"a\", \"type\": \"bool\", \"value\": true}]",
        "[{\"key\": \"ok\", \"type\": \"int\", \"value\": 1}, {\"key\": 2, \"type\": \"int\", \"value\": 1}]",
    };
    for (const char* text : bad) {
        std::vector<PrefEntry> out;
        std::string e;
        EXPECT_FALSE(ParsePrefsDump(text, out, e)) << text;
        EXPECT_TRUE(out.empty()) << "a bad file gives nothing, not its good first half: " << text;
        EXPECT_FALSE(e.empty());
    }
}

namespace {
struct SeenAtAwake : Component {
    ENGINE_COMPONENT(SeenAtAwake)
    void Awake() override { PlayerPrefs::SetFloat("SeenMoney", PlayerPrefs::GetFloat("SaveMoney", -1.0f)); }
};
} // namespace

TEST(Runner, GivenKeysAreStoredBeforeTheFirstSceneWakes) {
    SceneManager::Register("RunnerSeen", [](Scene&) { GameObject::Create("s")->AddComponent<SeenAtAwake>(); });
    std::string tmpl = (std::filesystem::temp_directory_path() / "petshop-runner-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    RunnerOptions o;
    std::string err;
    ASSERT_TRUE(ParseRunnerOptions({"--headless", "--frames", "2", "--scene", "RunnerSeen", "--data-dir", tmpl,
                                    "--set-pref", "SaveMoney=float:12", "--set-pref", "SaveMoney=float:99.5",
                                    "--set-pref", "Name=string:Rex"},
                                   o, err))
        << err;
    EXPECT_EQ(RunHeadless(o), 0);
    ASSERT_TRUE(PlayerPrefs::Open(std::filesystem::path(tmpl) / "prefs.db"));
    EXPECT_EQ(PlayerPrefs::GetFloat("SeenMoney"), 99.5f) << "the last assignment of a key wins";
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "Rex");
    PlayerPrefs::Close(false);
    std::filesystem::remove_all(tmpl);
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
