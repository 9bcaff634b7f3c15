#pragma once
// A small HTTP client for the few requests the game makes. The transfer runs on a worker thread;
// the caller polls isDone() on the main thread (from a routine or a condition) and then reads
// the result. Nothing is ever called back from the worker.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace engine {

class WebRequest {
public:
    // POST with an empty form body (application/x-www-form-urlencoded). Only http:// and
    // https:// URLs are accepted; anything else completes at once with an error. The whole
    // transfer, connection included, is cut off after `timeoutSeconds`.
    static std::shared_ptr<WebRequest> PostEmptyForm(const std::string& url, float timeoutSeconds = 10.0f);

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
    const std::string& url() const { return url_; }

    // Answers longer than this are refused (a time or status text is a few bytes).
    static constexpr std::size_t kMaxBodyBytes = 1 << 20;

private:
    WebRequest() = default;
    void Run(float timeoutSeconds);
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
