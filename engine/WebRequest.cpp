/*
 * Runs one HTTP transfer per object, each on its own thread with its own curl handle. Send checks
 * the address on the caller's thread and either finishes the request there or starts Run as the
 * worker. Run fills body_ and ends in Finish, which writes the result before setting done_; that
 * release store pairs with the acquire load in isDone(), so a reader who sees true sees the whole
 * result. In the other direction, the destructor sets cancel_, which curl's progress callback
 * polls.
 */
#include "engine/WebRequest.h"

#include "engine/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

namespace engine {
namespace {

// curl's global set-up is not thread-safe; it runs once, on the caller's thread.
void CurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string s) {
    // The unsigned char matters: tolower is undefined for negative values other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool HasWebScheme(const std::string& url) {
    auto starts = [&](std::string_view scheme) {
        // A bare scheme with nothing after it does not count as an address.
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// The host as curl's URL parser hands it back: numeric forms are already a dotted quad.
bool IsLoopbackHost(std::string host) {
    host = Lower(host);
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    // A value of -1 means the current part has no digit yet, so an empty part fails. The dot
    // appended to the host closes the last part inside the loop. Only four parts with a first of
    // 127 pass.
    int parts = 0, value = -1, first = -1;
    for (char c : host + ".") {
        if (c == '.') {
            if (value < 0) return false;
            if (parts == 0) first = value;
            value = -1;
            ++parts;
        } else if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            // Checked after each digit, so a long run of digits is rejected before it could
            // overflow.
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 4 && first == 127;
}

// Shared by the two callbacks below. It lives on Run's stack, which is enough because curl calls
// them only while curl_easy_perform is running.
struct Transfer {
    std::string* body;
    const std::atomic<bool>* cancel;
    bool tooLong = false;
};

// Called once per piece of the answer as it arrives. The size is tested before appending, so the
// body holds at most 1'048'576 bytes; tooLong lets Run tell this stop from other write errors.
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

// A non-zero return makes curl abort the transfer. Relaxed order is enough, since the flag
// publishes no other data.
int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

constexpr const char* kNotLoopback = "refused: not a loopback address";

} // namespace

bool WebRequest::IsLoopbackUrl(const std::string& url) {
    CurlOnce();
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = false;
    // With no flags set, curl does not guess a missing scheme, so such an address fails here.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            const std::string s = Lower(scheme);
            ok = (s == "http" || s == "https") && IsLoopbackHost(host);
        }
        // curl_url_get hands over allocated strings. Either may still be null if a step failed,
        // which curl_free accepts.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, const WebRequestOptions& options) {
    return Send(Method::Get, url, options);
}

std::shared_ptr<WebRequest> WebRequest::PostEmptyForm(const std::string& url, const WebRequestOptions& options) {
    return Send(Method::PostEmptyForm, url, options);
}

// Never returns null: a refused request comes back already done with its error set, so callers
// poll it like any other.
std::shared_ptr<WebRequest> WebRequest::Send(Method method, const std::string& url, const WebRequestOptions& options) {
    std::shared_ptr<WebRequest> request(new WebRequest());
    // Set before the thread starts, because Run reads it from there.
    request->url_ = url;
    if (!HasWebScheme(url)) {
        Log::Warning(Str("WebRequest: '", url, "' is not an http or https address; not sent"));
        request->Finish(0, "unsupported address");
        return request;
    }
    if (options.loopbackOnly && !IsLoopbackUrl(url)) {
        Log::Warning(Str("WebRequest: refused ", url, ": only this machine is reachable"));
        request->Finish(0, kNotLoopback);
        return request;
    }
    float timeoutSeconds = options.timeoutSeconds;
    if (!std::isfinite(timeoutSeconds) || timeoutSeconds <= 0.0f) timeoutSeconds = 10.0f;
    CurlOnce();
    // Captures a raw pointer on purpose: a shared_ptr here would keep the request alive for as
    // long as its own worker ran, so dropping it could not cancel the transfer. The pointer stays
    // valid because the destructor joins.
    request->worker_ = std::thread([raw = request.get(), method, timeoutSeconds, loopback = options.loopbackOnly] {
        raw->Run(method, timeoutSeconds, loopback);
    });
    return request;
}

WebRequest::~WebRequest() {
    // The flag goes up before the join; otherwise the join could last until the timeout. A refused
    // request has no thread to join.
    cancel_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
}

// Must be the last touch of the members on the worker, since the main thread may read them without
// a lock from here on.
void WebRequest::Finish(long status, std::string error) {
    status_ = status;
    error_ = std::move(error);
    done_.store(true, std::memory_order_release);
}

void WebRequest::Run(Method method, float timeoutSeconds, bool loopbackOnly) {
    CURL* curl = curl_easy_init();
    if (!curl) return Finish(0, "could not start a transfer");
    Transfer transfer{&body_, &cancel_};
    char errorText[CURL_ERROR_SIZE] = {};
    // curl takes 0 as "no limit", so a tiny timeout such as 0.0001 s is raised to 1 ms.
    const long timeoutMs = std::max(1L, long(std::lround(double(timeoutSeconds) * 1000.0)));
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead to a host Send did not check. A 3xx answer is returned as it is, with
    // its status.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // no signals from a worker thread
    if (method == Method::PostEmptyForm) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // Without this, curl would ask its read callback for the body, which reads standard input
        // by default.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    // A proxy would carry a loopback-only request off this machine.
    if (loopbackOnly) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress is off by default, and CheckCancel would then not be called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    // An answer such as 404 also counts as completed: its status is kept and the error stays
    // empty.
    if (rc == CURLE_OK) return Finish(status, {});
    std::string error = transfer.tooLong                   ? "answer too long"
                        : rc == CURLE_ABORTED_BY_CALLBACK  ? "cancelled"
                        : errorText[0]                     ? std::string(errorText)
                                                           : std::string(curl_easy_strerror(rc));
    // Drops what had arrived, so text() is empty after a failure instead of holding half an
    // answer.
    body_.clear();
    Finish(0, std::move(error));
}

} // namespace engine
