#pragma once
// A small HTTP client for the few requests the game makes. The transfer runs on a worker thread;
// the caller polls isDone() on the main thread (from a routine or a condition) and then reads
// the result. Nothing is ever called back from the worker.
//
// Every request: http:// and https:// only (anything else completes at once with an error), no
// redirects, answers capped at kMaxBodyBytes, and the whole transfer, connection included, cut
// off after the timeout.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace engine {

struct WebRequestOptions {
    // Not finite or not above 0: 10 s.
    float timeoutSeconds = 10.0f;
    // Only this machine may be reached: an address whose host is not loopback (localhost,
    // 127.x.x.x, [::1]) is refused without a connection, and no proxy is used.
    bool loopbackOnly = false;
};

class WebRequest {
public:
    static std::shared_ptr<WebRequest> Get(const std::string& url, const WebRequestOptions& options = {});
    // POST with an empty form body (application/x-www-form-urlencoded).
    static std::shared_ptr<WebRequest> PostEmptyForm(const std::string& url, const WebRequestOptions& options = {});

    // An http or https address whose host is this machine, read as the transfer reads it.
    static bool IsLoopbackUrl(const std::string& url);

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    // Cancels a transfer still running and waits for the worker (promptly: it checks for the
    // cancel while it waits on the network).
    ~WebRequest();

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Valid once isDone(). statusCode is 0 when no HTTP answer arrived.
    long statusCode() const { return isDone() ? status_ : 0; }
    const std::string& text() const { return isDone() ? body_ : empty_; }
    // Empty on a completed transfer (whatever its status code); else what went wrong.
    const std::string& error() const { return isDone() ? error_ : empty_; }
    bool isNetworkError() const { return isDone() && !error_.empty(); }
    // A completed transfer whose status is 400 or above.
    bool isHttpError() const { return isDone() && error_.empty() && status_ >= 400; }
    const std::string& url() const { return url_; }

    // Answers longer than this are refused (a time or status text is a few bytes).
    static constexpr std::size_t kMaxBodyBytes = 1 << 20;

private:
    enum class Method { Get, PostEmptyForm };

    WebRequest() = default;
    static std::shared_ptr<WebRequest> Send(Method method, const std::string& url, const WebRequestOptions& options);
    void Run(Method method, float timeoutSeconds, bool loopbackOnly);
    void Finish(long status, std::string error);

    std::string url_;
    std::thread worker_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    long status_ = 0;
    std::string body_;
    std::string error_;
    static inline const std::string empty_;
};

} // namespace engine
