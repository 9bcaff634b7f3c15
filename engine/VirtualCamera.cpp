/*
 * Chooses the virtual camera in charge by scanning the enabled ones. Enabling stamps a camera from
 * a shared rising counter and lists it; disabling or destroying unlists it, so no listed pointer
 * outlives its camera.
 */
#include "engine/VirtualCamera.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
std::vector<VirtualCamera*>& Registry() {
    static std::vector<VirtualCamera*> cameras;
    return cameras;
}
std::uint64_t activations = 0;
} // namespace

// A copy waits for its own enabling to count as activated.
VirtualCamera::VirtualCamera(const VirtualCamera& other) : Component(other), priority_(other.priority_) {}

VirtualCamera::~VirtualCamera() { std::erase(Registry(), this); }

void VirtualCamera::OnEnable() {
    activation_ = ++activations;
    // Enabling again renews the stamp but must not list the camera twice.
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}

void VirtualCamera::OnDisable() { std::erase(Registry(), this); }

// Null when no listed camera is active and enabled.
VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : Registry()) {
        if (!v->isActiveAndEnabled()) continue;
        // At equal priority the latest enabled wins: stamp 7 beats stamp 3, whatever the list
        // order.
        if (!best || v->priority_ > best->priority_ ||
            (v->priority_ == best->priority_ && v->activation_ > best->activation_))
            best = v;
    }
    return best;
}

} // namespace engine
