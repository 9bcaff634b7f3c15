#pragma once
// The settings popup: effect-sound volume, music volume and look sensitivity. Every slider
// change applies at once and is stored (written with the next flush).
#include "engine/Object.h"
#include "engine/ui/Slider.h"
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelSetting final : public PopupPanel {
    ENGINE_COMPONENT(PanelSetting)

    static constexpr const char* kKeySound = "SaveSound";
    static constexpr const char* kKeyMusic = "SaveMusic";
    static constexpr const char* kKeySensitivity = "SaveSensitivity";
    // Where the sensitivity range comes from when the look stands at 0 (or at nothing usable),
    // so it can be raised again.
    static constexpr float kFallbackSensitivity = 0.05f;

    // Set when the panel is made (it waits inactive until first opened), cleared when it goes.
    static inline PanelSetting* ins = nullptr;

    PanelSetting();
    PanelSetting(const PanelSetting& other);
    ~PanelSetting() override;

    // img (the body) and btnExit come first, from PopupPanel.
    engine::Ref<engine::Slider> sliderSound;
    engine::Ref<engine::Slider> sliderMusic;
    engine::Ref<engine::Slider> sliderSensitivity;

    // The world stops taking taps; the body pops in; the banner shows.
    void OpenPanelSetting();
    // The world takes taps again; the panel hides.
    void ClosePanelSetting();
    void OnClickExit() override;

    void SetValueSliderSound(float value);
    void SetValueSliderMusic(float value);
    void SetValueSliderSensitivity(float value);

    // The sensitivity slider's top for a look speed: twice it, or twice the fallback when the
    // speed is 0 or not usable.
    static float SensitivityMax(float lookSpeed);

    void Start() override;
    void OnDestroy() override;
};

} // namespace Tovanix
