#include "game/services/NetworkController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "sdk/WebRequest.h"

#include <memory>
#include <optional>

void NetworkController::Awake() {
    if (instance && instance != this) engine::Destroy(instance->gameObject());
    instance = this;
}

void NetworkController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

engine::Routine NetworkController::Check() {
    // Copied now: the routine may outlive this component's fields being changed.
    const std::string url = checkUrl;
    const double timeout = timeoutSeconds;
    auto answer = std::make_shared<std::optional<sdk::WebResponse>>();
    sdk::WebRequest::Get(url, timeout, [answer](sdk::WebResponse r) { *answer = std::move(r); });
    // A named wait: a temporary holding captures inside co_await is not safe on every compiler.
    engine::WaitUntil arrived{[answer] { return answer->has_value(); }};
    co_await arrived;
    if ((*answer)->ok)
        engine::Log::Info("Have network");
    else
        engine::Log::Info(engine::Str("network check: ", (*answer)->error));
}
