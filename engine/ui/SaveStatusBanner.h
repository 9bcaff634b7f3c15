#pragma once
// A line on screen while progress cannot reach the disk (a read-only or full disk, a store this
// build may only read): the player must know before playing on, not find out at the next start.
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {

class SaveStatusBanner : public Component {
    ENGINE_COMPONENT(SaveStatusBanner)
public:
    // Shown while saving fails, hidden otherwise; its own object stays active to keep checking.
    Ref<GameObject> banner;

    void Start() override;
    void Update() override;

private:
    void Refresh();
    float sinceCheck_ = 0.0f;
};

} // namespace engine
