#pragma once
#include "engine/Component.h"

#include <functional>

namespace Utilities::Components {

// Base of the layout components that place a UI object's children. Abstract: it has no
// ENGINE_COMPONENT of its own, only its concrete layouts do.
class MyAlignment : public engine::Component {
public:
    virtual void Initialize() {}
    virtual void Align() {}
    virtual void AlignByTweener(std::function<void()> onFinish) { (void)onFinish; }
};

} // namespace Utilities::Components
