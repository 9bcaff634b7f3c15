#pragma once
// A debug control: opens the second ad network's inspector and logs its error when it closes with
// one.
#include "engine/Component.h"

class AdInspectorDebug : public engine::Component {
    ENGINE_COMPONENT(AdInspectorDebug)

    static constexpr const char* kErrorPrefix = "Ad inspector closed with an error: ";

    void Start() override {}
    void ActiveDebugInspector();
};
