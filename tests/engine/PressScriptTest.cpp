// Taps given on the command line: made through the event system between frames, and a tap that
// is refused, matches nothing or is never reached turns the run's exit status into 3.
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runner.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PressScript.h"
#include "engine/ui/Ui.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Counts the frames it is held down, as a repeating button does; every count is stored at once.
struct HoldCounter : Component, IPointerDownHandler, IPointerUpHandler {
    ENGINE_COMPONENT(HoldCounter)
    bool down = false;
    int frames = 0;
    void OnPointerDown(PointerEventData&) override { down = true; }
    void OnPointerUp(PointerEventData&) override { down = false; }
    void Update() override {
        if (!down) return;
        PlayerPrefs::SetInt("HeldFrames", ++frames);
    }
};

void BuildPressScene(Scene&) {
    GameObject* canvas = Ui::CreateCanvas("Canvas");
    Button* tap = Ui::CreateButton("Tap", canvas->transform(), {-400, 0}, {200, 100});
    tap->onClick().AddListener([] { PlayerPrefs::SetInt("Taps", PlayerPrefs::GetInt("Taps") + 1); });
    auto* hold = Ui::Create<Image>("Hold", canvas->transform(), {0, 0}, {200, 100});
    hold->gameObject()->AddComponent<HoldCounter>();
    Button* covered = Ui::CreateButton("Covered", canvas->transform(), {400, 0}, {200, 100});
    covered->onClick().AddListener([] { PlayerPrefs::SetInt("CoveredTaps", 1); });
    Ui::Create<Image>("Cover", canvas->transform(), {400, 0}, {300, 150}); // made later: on top
}

class PressScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Register("PressScene", BuildPressScene);
        std::string tmpl = (fs::temp_directory_path() / "petshop-press-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A headless run of the scene with these taps, as the program makes it; the exit status.
    int Run(const std::vector<std::string>& presses, double seconds = 3.0) {
        RunnerOptions o;
        std::string error;
        std::vector<std::string> args = {"--headless", "--scene", "PressScene", "--data-dir", dir_.string(),
                                         "--seconds", std::to_string(seconds)};
        for (const auto& p : presses) args.insert(args.end(), {"--press", p});
        EXPECT_TRUE(ParseRunnerOptions(args, o, error)) << error;
        PressScript::Attach(o);
        return RunHeadless(o);
    }
    int Stored(const char* key) {
        PlayerPrefs::Open(dir_ / "prefs.db");
        int v = PlayerPrefs::GetInt(key, 0);
        PlayerPrefs::Close(false);
        return v;
    }

    fs::path dir_;
    testsupport::LogCapture log_;
};

TEST_F(PressScriptRun, TapsAndHoldsThatLandEndTheRunCleanly) {
    EXPECT_EQ(Run({"Canvas/Tap@0.5", "Canvas/Tap@1", "Canvas/Hold@1+1"}), 0);
    EXPECT_EQ(Stored("Taps"), 2);
    // Held from the frame at 1 s to the one at 2 s: one second of 60 frames.
    EXPECT_NEAR(Stored("HeldFrames"), 60, 1);
    EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
}

TEST_F(PressScriptRun, AMissedTapIsLoggedWithItsReasonAndEndsWithStatusThree) {
    struct Case {
        const char* press;
        const char* reason;
    };
    const Case cases[] = {
        {"Canvas/Covered@0.5", "covered by"},
        {"Canvas/Nothing@0.5", "no object has that path"},
        {"Canvas/Tap@10", "the run ended before this tap was due"},
        {"Canvas/Covered@0.5+1", "covered by"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        log_.lines.clear();
        // A tap that lands beside it changes nothing: one miss is enough.
        EXPECT_EQ(Run({"Canvas/Tap@0.2", c.press}), PressScript::kMissedExitCode);
        EXPECT_TRUE(log_.Contains(c.reason));
        EXPECT_EQ(Stored("CoveredTaps"), 0);
    }
    // The run still saved on its way out.
    EXPECT_EQ(Stored("Taps"), int(std::size(cases)));
}

TEST(PressSpec, ParsesPathTimeAndHold) {
    ScriptedPress p;
    std::string error;
    ASSERT_TRUE(ParseScriptedPress("HUD/Controls/BtnPlace@2.5+1", p, error)) << error;
    EXPECT_EQ(p.path, "HUD/Controls/BtnPlace");
    EXPECT_DOUBLE_EQ(p.atSeconds, 2.5);
    EXPECT_DOUBLE_EQ(p.holdSeconds, 1.0);
    ASSERT_TRUE(ParseScriptedPress("a@b@3", p, error)); // the last @ starts the time
    EXPECT_EQ(p.path, "a@b");
    EXPECT_DOUBLE_EQ(p.holdSeconds, 0.0);

    for (const char* bad : {"HUD/BtnShop", "@1", "HUD/BtnShop@", "HUD/BtnShop@-1", "HUD/BtnShop@x", "HUD/BtnShop@1+",
                            "HUD/BtnShop@1+0", "HUD/BtnShop@1+-2", "HUD/BtnShop@inf"}) {
        std::string e;
        EXPECT_FALSE(ParseScriptedPress(bad, p, e)) << bad;
        EXPECT_FALSE(e.empty()) << bad;
    }
}

} // namespace
