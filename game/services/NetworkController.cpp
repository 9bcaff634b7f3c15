#include "game/services/NetworkController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"

#include <memory>

void NetworkController::Awake() {
    if (instance && instance != this) engine::Destroy(instance->gameObject());
    instance = this;
}

void NetworkController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

engine::Routine NetworkController::Check() {
    // Copied now: the routine may outlive this component's fields being changed.
    engine::WebRequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.loopbackOnly = true; // a check that nothing starts has no business off this machine
    // Held by the routine: a routine stopped early cancels the request with it.
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(checkUrl, options);
    // A named wait: a temporary holding captures inside co_await is not safe on every compiler.
    engine::WaitUntil arrived{[request] { return request->isDone(); }};
    co_await arrived;
    if (request->isNetworkError())
        engine::Log::Info(engine::Str("network check: ", request->error()));
    else if (request->isHttpError())
        engine::Log::Info(engine::Str("network check: HTTP ", request->statusCode()));
    else
        engine::Log::Info("Have network");
}
