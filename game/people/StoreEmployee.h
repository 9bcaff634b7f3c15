#pragma once
// The two greeters at the hiring spot; the day clock only shows and hides their object.
#include "engine/Component.h"

namespace Tovanix {

class StoreEmployee : public engine::Component {
    ENGINE_COMPONENT(StoreEmployee)
};

} // namespace Tovanix
