#pragma once
// What every popup of the HUD shares: its body pops in when it opens, the world takes no taps
// while it is up, and its exit button closes it. Hiding it any other way gives the input back too.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace Tovanix {

class PopupPanel : public engine::Component {
public:
    static constexpr float kPopSeconds = 0.35f;

    engine::Ref<engine::Image> img; // the body that pops in
    engine::Ref<engine::Button> btnExit;
    int openCount = 0; // how often it was opened in this run

    // Shows the popup (its object too) and takes the world's input.
    virtual void OpenPanel();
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
    void Hide() { gameObject()->SetActive(false); }

    // Wires `button` to `handler` of the derived popup.
    template <class T>
    void Wire(const engine::Ref<engine::Button>& button, void (T::*handler)()) {
        if (engine::Button* b = button.Get())
            b->onClick().AddListener([this, handler] { (static_cast<T*>(this)->*handler)(); });
    }
    static void SetText(const engine::Ref<engine::Text>& text, const std::string& value);
    // Money and energy into the wallet, with the till's sound; nothing for an amount below 1.
    static void Grant(int money, int energy);

    // The texts of a three-pack offer: badge i reads "<rate>% Value!", amount i `prefix` + amount.
    // Lists of unequal length fill what they can and say so.
    static void FillPacks(const std::vector<int>& rates, const std::vector<engine::Ref<engine::Text>>& rateTexts,
                          const std::vector<int>& amounts, const std::vector<engine::Ref<engine::Text>>& amountTexts,
                          const std::string& prefix, const std::string& what);
    // Pack `index` (0-based) as shown: an amount of at least 1 with a text to show it; 0 when not.
    static int PackAmount(const std::vector<int>& amounts, const std::vector<engine::Ref<engine::Text>>& amountTexts,
                          int index, const std::string& what);

private:
    bool holdsInput_ = false;
    bool inputBefore_ = false; // what the world's input was when this popup took it
};

} // namespace Tovanix
