#pragma once
// One keypad key of the card panel: types its text, or ("x") takes the last character back.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace Tovanix {

class BtnBankCard : public engine::Component {
    ENGINE_COMPONENT(BtnBankCard)

    static constexpr const char* kDelete = "x";

    std::string str; // the key's text
    engine::Ref<engine::Button> btn; // its own button when not set

    void OnClick();

    void Awake() override;
};

} // namespace Tovanix
