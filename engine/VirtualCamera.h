#pragma once
#include "engine/Component.h"

#include <cstdint>

namespace engine {

// A pose the camera rig can take: this object's world position and rotation. The enabled one
// on an active object with the highest priority is live; on a tie the one activated last.
class VirtualCamera final : public Component {
    ENGINE_COMPONENT(VirtualCamera)

    VirtualCamera() = default;
    VirtualCamera(const VirtualCamera& other);
    ~VirtualCamera() override;

    int priority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }

    // The camera the rig should show now, or null.
    static VirtualCamera* Live();

    void OnEnable() override;
    void OnDisable() override;

private:
    int priority_ = 10;
    std::uint64_t activation_ = 0; // order of the latest enabling, for ties
};

} // namespace engine
