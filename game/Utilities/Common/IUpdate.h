#pragma once

namespace Utilities::Common {

// Something that wants a per-frame call from the utility scheduler without being a component.
class IUpdate {
public:
    virtual ~IUpdate() = default;
    virtual void Update(float pDetalTime) = 0;
};

} // namespace Utilities::Common
