// The settings popup of the shipping store, worked with the finger: volumes and look speed apply
// at once and are stored; the look-speed range is twice the speed the run started with, from a
// usable speed when it stands at 0 or was stored broken.
#include "tests/game/HudTestSupport.h"

#include "engine/ui/Slider.h"
#include "engine/ui/UiTest.h"
#include "game/ui/PanelSetting.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MusicController.h"

#include <cmath>
#include <limits>
#include <string>

namespace hudtest {
namespace {

using namespace Tovanix;
using engine::UiTest;

// Object paths by which UiTest finds the sliders, so they have to follow the names in the HUD's
// hierarchy.
constexpr const char* kSound = "HUD/PanelSetting/Body/SliderSound";
constexpr const char* kMusic = "HUD/PanelSetting/Body/SliderMusic";
constexpr const char* kLook = "HUD/PanelSetting/Body/SliderSensitivity";

// Works the settings popup by taps and drags and reads the results from the live objects and the
// stored preferences. The accessors look everything up on each call, because a Restart replaces
// the store and a kept pointer would refer to the old one.
class Settings : public HudStoreTest {
protected:
    static PanelSetting& panel() { return *PanelSetting::ins; }
    static engine::Slider& look() { return *panel().sliderSensitivity; }
    static float LookSpeed() { return player().aimControl->lookSpeed; }

    void Open() {
        Tap("HUD/BtnSetting");
        h.Seconds(0.4); // the pop-in
    }
    // A press at `x` of the slider's width (outside 0..1 runs it to its end), held and let go.
    void SlideTo(const char* path, float x) {
        // The press starts near the left end, wherever the handle stands, so the result depends on
        // the release point alone. For example, -0.5 lies left of the slider and gives its
        // minimum.
        auto from = UiTest::ScreenPointOf(path, {0.1f, 0.5f});
        auto to = UiTest::ScreenPointOf(path, {x, 0.5f});
        // A failed assertion leaves only this helper, and the calling test goes on with its own
        // checks.
        ASSERT_TRUE(from && to);
        ASSERT_TRUE(UiTest::Drag(path, *from, *to)) << UiTest::lastRefusal();
        h.Frames(1);
    }
};

TEST_F(Settings, FirstStartShowsFullVolumesAndTheLookSpeedInTheMiddle) {
    Start();
    Open();
    ASSERT_TRUE(Shown(hud().panelSetting));
    EXPECT_TRUE(player().isClickUI);
    EXPECT_FLOAT_EQ(panel().sliderSound->value(), 1.0f);
    EXPECT_FLOAT_EQ(panel().sliderMusic->value(), 1.0f);
    EXPECT_FLOAT_EQ(look().minValue(), 0.0f);
    // Twice the default speed of 0.05, which puts the handle exactly in the middle.
    EXPECT_FLOAT_EQ(look().maxValue(), 0.1f);
    EXPECT_FLOAT_EQ(look().value(), 0.05f);
    // Filling the sliders on opening must not count as a change by the player.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(PanelSetting::kKeySound)) << "opening stores nothing";
    Tap("HUD/PanelSetting/Body/BtnExit");
    EXPECT_FALSE(Shown(hud().panelSetting));
    EXPECT_FALSE(player().isClickUI);
}

TEST_F(Settings, VolumesApplyAtOnceAndAreStored) {
    Start();
    Open();
    MusicController& music = *MusicController::ins;
    SlideTo(kSound, -0.5f);
    EXPECT_FLOAT_EQ(music.volumeSound, 0.0f);
    // The one sound volume drives both of these audio sources.
    EXPECT_FLOAT_EQ(music.aus->volume(), 0.0f);
    EXPECT_FLOAT_EQ(music.aus_player->volume(), 0.0f);
    // Read with 1 as the fallback, so a key that was never stored cannot pass for the 0.
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat(PanelSetting::kKeySound, 1.0f), 0.0f);
    SlideTo(kMusic, 0.5f);
    // Where the drag lands is checked only roughly. The value read back then serves for the exact
    // comparisons, also after the restart.
    const float v = panel().sliderMusic->value();
    EXPECT_GT(v, 0.3f);
    EXPECT_LT(v, 0.7f);
    EXPECT_FLOAT_EQ(music.volumeMusic, v);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat(PanelSetting::kKeyMusic, 1.0f), v);
    EXPECT_FLOAT_EQ(music.volumeSound, 0.0f) << "one slider moves one volume";

    Tap("HUD/PanelSetting/Body/BtnExit");
    Restart();
    EXPECT_FLOAT_EQ(MusicController::ins->volumeSound, 0.0f);
    EXPECT_FLOAT_EQ(MusicController::ins->volumeMusic, v);
}

TEST_F(Settings, TheLookRangeIsTwiceTheSpeedTheRunStartedWith) {
    Start();
    Open();
    // A fifth of the range 0 to 0.1 gives about 0.02.
    SlideTo(kLook, 0.2f);
    const float slow = look().value();
    EXPECT_NEAR(slow, 0.02f, 0.005f);
    EXPECT_FLOAT_EQ(LookSpeed(), slow) << "applies at once";
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat(PanelSetting::kKeySensitivity, 0.0f), slow);
    EXPECT_FLOAT_EQ(look().maxValue(), 0.1f) << "the range stays for the run";

    Tap("HUD/PanelSetting/Body/BtnExit");
    Restart();
    Open();
    // The new run takes its range from the stored speed: about 0.02 gives a maximum of about 0.04,
    // and the handle is in the middle again.
    EXPECT_FLOAT_EQ(look().maxValue(), 2.0f * slow);
    EXPECT_FLOAT_EQ(look().value(), slow);

    // All the way down: a still view, which can be raised again after a restart.
    SlideTo(kLook, -0.5f);
    EXPECT_FLOAT_EQ(look().value(), 0.0f);
    EXPECT_FLOAT_EQ(LookSpeed(), 0.0f);
    Tap("HUD/PanelSetting/Body/BtnExit");
    Restart();
    Open();
    EXPECT_FLOAT_EQ(LookSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(look().minValue(), 0.0f);
    // Twice a stored 0 would be a range from 0 to 0, from which the view could never be raised
    // again. The range therefore falls back to 0.1 while the speed itself stays 0.
    EXPECT_FLOAT_EQ(look().maxValue(), 0.1f);
    EXPECT_FLOAT_EQ(look().value(), 0.0f);
    // Half of the 0.1 range is about 0.05, well above the limit checked here.
    SlideTo(kLook, 0.5f);
    EXPECT_GT(LookSpeed(), 0.03f);
}

TEST_F(Settings, AStoredSpeedThatIsNotUsableLooksAtTheDefault) {
    for (float stored : {-1.0f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(stored);
        // Written before Start, because the speed is read when the store comes up.
        engine::PlayerPrefs::SetFloat(PanelSetting::kKeySensitivity, stored);
        Start();
        EXPECT_FLOAT_EQ(LookSpeed(), 0.05f);
        Open();
        EXPECT_FLOAT_EQ(look().maxValue(), 0.1f);
        EXPECT_FLOAT_EQ(look().value(), 0.05f);
        // Compared exactly, so infinity has to come back as infinity.
        EXPECT_EQ(engine::PlayerPrefs::GetFloat(PanelSetting::kKeySensitivity, 0.0f), stored)
            << "what was stored stays until the player moves the slider";
        Tap("HUD/PanelSetting/Body/BtnExit");
        // Restarts the harness only. The next round stores its own value first and then calls
        // Start.
        h.Restart();
    }
}

} // namespace
} // namespace hudtest
