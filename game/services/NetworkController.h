#pragma once
// A connectivity check that nothing starts: Check() hands back a routine that asks one web page and
// logs "Have network" when it answered. The newest controller replaces an older one. The check has a
// time limit and only reaches this machine: a page elsewhere is refused without a connection.
#include "engine/Component.h"
#include "engine/Routine.h"

#include <string>

class NetworkController : public engine::Component {
    ENGINE_COMPONENT(NetworkController)

    // The most recently created controller.
    static inline NetworkController* instance = nullptr;

    std::string checkUrl = "https://example.com/";
    float timeoutSeconds = 10.0f;

    // Does nothing.
    void CheckNetwork() {}
    // The check, not started: the caller starts it on an object of its choice.
    engine::Routine Check();

    void Awake() override;
    void OnDestroy() override;
};
