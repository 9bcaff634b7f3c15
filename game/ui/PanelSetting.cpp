/*
 * Connects three sliders to the running game and to PlayerPrefs. Start copies the live values into
 * the sliders once and then attaches the handlers; from there each change goes to the live object,
 * if there is one, and to the stored key. Opening and closing rely on PopupPanel for input, with
 * the banner handled around them.
 */
#include "game/ui/PanelSetting.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"

#include <cmath>

namespace Tovanix {

namespace {

AimController* Aim() {
    CharacterControl* player = CharacterControl::ins;
    return player ? player->aimControl.Get() : nullptr;
}

} // namespace

PanelSetting::PanelSetting() { ins = this; }
// A copied panel takes over ins as well, so ins points at the panel constructed last.
PanelSetting::PanelSetting(const PanelSetting& other) : PopupPanel(other) { ins = this; }
PanelSetting::~PanelSetting() {
    // Cleared only by the panel it points at, so an older panel going away does not wipe the
    // pointer to a newer one.
    if (ins == this) ins = nullptr;
}

void PanelSetting::OnDestroy() {
    if (ins == this) ins = nullptr;
}

float PanelSetting::SensitivityMax(float lookSpeed) {
    // A speed of 0.2 gives a top of 0.4, so the slider starts in the middle. A speed of 0 gives
    // 0.1 from the fallback; twice 0 would leave a slider that cannot move.
    const bool usable = std::isfinite(lookSpeed) && lookSpeed > 0.0f;
    return 2.0f * (usable ? lookSpeed : kFallbackSensitivity);
}

void PanelSetting::Start() {
    // The ranges and values are set before the handlers listen: opening stores nothing.
    if (engine::Slider* s = sliderSensitivity.Get()) {
        AimController* aim = Aim();
        float speed = aim ? aim->lookSpeed : kFallbackSensitivity;
        // Zero is accepted as a valid speed here and only the range falls back. A negative,
        // infinite or NaN speed is replaced for the slider alone; the aim keeps its own value
        // until the slider is moved.
        if (!std::isfinite(speed) || speed < 0.0f) {
            engine::Log::Warning("settings: the look sensitivity " + engine::FormatGeneral(speed) +
                                 " is not usable; the slider starts at " + engine::FormatGeneral(kFallbackSensitivity));
            speed = kFallbackSensitivity;
        }
        s->SetMinValue(0.0f);
        s->SetMaxValue(SensitivityMax(speed));
        s->SetValueWithoutNotify(speed);
        s->onValueChanged().AddListener([this](float v) { SetValueSliderSensitivity(v); });
    }
    MusicController* music = MusicController::ins;
    if (engine::Slider* s = sliderMusic.Get()) {
        if (music) s->SetValueWithoutNotify(music->volumeMusic);
        s->onValueChanged().AddListener([this](float v) { SetValueSliderMusic(v); });
    }
    if (engine::Slider* s = sliderSound.Get()) {
        if (music) s->SetValueWithoutNotify(music->volumeSound);
        s->onValueChanged().AddListener([this](float v) { SetValueSliderSound(v); });
    }
}

void PanelSetting::OpenPanelSetting() {
    OpenPanel();
    GameController::ShowBannerAd();
}

// Leaves the banner as it is; OnClickExit is the way out that also hides it. The input is given
// back through OnDisable.
void PanelSetting::ClosePanelSetting() { gameObject()->SetActive(false); }

void PanelSetting::OnClickExit() {
    ClosePanelSetting();
    GameController::HideBannerAd();
}

void PanelSetting::SetValueSliderSound(float value) {
    if (MusicController* music = MusicController::ins) {
        // The field is written first because SetVolumeSound takes no argument. Without a
        // MusicController the value is still stored below.
        music->volumeSound = value;
        music->SetVolumeSound();
    }
    engine::PlayerPrefs::SetFloat(kKeySound, value);
}

void PanelSetting::SetValueSliderMusic(float value) {
    if (MusicController* music = MusicController::ins) {
        music->volumeMusic = value;
        music->SetVolumeMusic();
    }
    engine::PlayerPrefs::SetFloat(kKeyMusic, value);
}

void PanelSetting::SetValueSliderSensitivity(float value) {
    if (AimController* aim = Aim()) aim->lookSpeed = value;
    engine::PlayerPrefs::SetFloat(kKeySensitivity, value);
}

} // namespace Tovanix
