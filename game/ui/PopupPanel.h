#pragma once
// What every popup of the HUD shares: its body pops in when it opens, the world takes no taps
// while it is up, and its exit button closes it. Hiding it any other way gives the input back too.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Tovanix {

class PopupPanel : public engine::Component {
public:
    static constexpr float kPopSeconds = 0.35f;

    engine::Ref<engine::Image> img; // the body that pops in
    engine::Ref<engine::Button> btnExit;
    int openCount = 0; // how often it was opened in this run

    // Shows the popup (its object too) and takes the world's input.
    void OpenPanel();
    // Hides it (the exit button).
    virtual void OnClickExit();
    // Whether this popup holds the world's input now.
    bool holdsInput() const { return holdsInput_; }

    void Awake() override;
    void OnDisable() override;

protected:
    // The body's scale-in alone, for popups that open on their own terms.
    void PopIn();
    void TakeInput();
    void GiveInputBack();

private:
    bool holdsInput_ = false;
    bool inputBefore_ = false; // what the world's input was when this popup took it
};

} // namespace Tovanix
