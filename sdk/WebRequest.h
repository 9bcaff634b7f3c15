#pragma once
// A small web client for the connectivity check. It only talks to this machine: a link whose host
// is not a loopback address (localhost, 127.x.x.x, [::1]) is refused without a connection. No
// redirects, no proxy, http and https only, and a time limit on the whole request. The request runs
// on its own thread; the answer arrives on the main thread at a later frame start.
#include <functional>
#include <string>

namespace sdk {

struct WebResponse {
    bool ok = false;   // completed with a status below 400
    long status = 0;   // HTTP status, 0 when none came
    std::string body;
    std::string error; // empty when ok
};

class WebRequest {
public:
    static bool IsLoopbackUrl(const std::string& url);
    static void Get(const std::string& url, double timeoutSeconds, std::function<void(WebResponse)> onMainThread);
    // Requests still running.
    static int InFlight();
    // Waits for every running request to end (they all have a time limit).
    static void JoinAll();
};

} // namespace sdk
