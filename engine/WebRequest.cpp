#include "engine/WebRequest.h"

#include "engine/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

namespace engine {
namespace {

bool HasWebScheme(const std::string& url) {
    auto starts = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

struct Transfer {
    std::string* body;
    bool tooLong = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t->body->size() + n > WebRequest::kMaxBodyBytes) {
        t->tooLong = true;
        return 0; // makes curl stop with a write error
    }
    t->body->append(data, n);
    return n;
}

int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

std::shared_ptr<WebRequest> WebRequest::PostEmptyForm(const std::string& url, float timeoutSeconds) {
    std::shared_ptr<WebRequest> request(new WebRequest());
    request->url_ = url;
    if (!HasWebScheme(url)) {
        Log::Warning(Str("WebRequest: '", url, "' is not an http or https address; not sent"));
        request->Finish(0, "unsupported address");
        return request;
    }
    if (!std::isfinite(timeoutSeconds) || timeoutSeconds <= 0.0f) timeoutSeconds = 10.0f;
    // curl's global set-up is not thread-safe; do it once, here on the caller's thread.
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    request->worker_ = std::thread([raw = request.get(), timeoutSeconds] { raw->Run(timeoutSeconds); });
    return request;
}

WebRequest::~WebRequest() {
    cancel_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
}

void WebRequest::Finish(long status, std::string error) {
    status_ = status;
    error_ = std::move(error);
    done_.store(true, std::memory_order_release);
}

void WebRequest::Run(float timeoutSeconds) {
    CURL* curl = curl_easy_init();
    if (!curl) return Finish(0, "could not start a transfer");
    Transfer transfer{&body_};
    char errorText[CURL_ERROR_SIZE] = {};
    const long timeoutMs = std::max(1L, long(std::lround(double(timeoutSeconds) * 1000.0)));
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // no signals from a worker thread
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel_);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    if (rc == CURLE_OK) return Finish(status, {});
    std::string error = transfer.tooLong            ? "answer too long"
                        : rc == CURLE_ABORTED_BY_CALLBACK ? "cancelled"
                        : errorText[0]              ? std::string(errorText)
                                                    : std::string(curl_easy_strerror(rc));
    body_.clear();
    Finish(0, std::move(error));
}

} // namespace engine
