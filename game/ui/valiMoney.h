#pragma once
// A money suitcase of the new day; the day clock only shows its object.
#include "engine/Component.h"

namespace Tovanix {

class valiMoney : public engine::Component {
    ENGINE_COMPONENT(valiMoney)
};

} // namespace Tovanix
