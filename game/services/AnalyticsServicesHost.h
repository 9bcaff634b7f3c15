#pragma once
// A host object for the analytics services in the scene; it has no behaviour of its own.
#include "engine/Component.h"

class AnalyticsServicesHost : public engine::Component {
    ENGINE_COMPONENT(AnalyticsServicesHost)

    void Start() override {}
    void Init() {}
};
