/*
 * Fetches http and https links that point at this machine and hands each result to a callback
 * through the main-thread pump. The link is checked first; a refusal is posted through the same
 * pump as a real answer, so callers see one path. An accepted link gets its own thread, which
 * blocks in the transfer while the body is collected, then posts the response. Thread handles and
 * the running count live in one shared object that is also joined at exit.
 */
#include "sdk/WebRequest.h"

#include "engine/Log.h"
#include "sdk/Pump.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace sdk {
namespace {

struct Threads {
    std::mutex mutex;
    std::vector<std::thread> running;
    std::atomic<int> inFlight{0};
    // Destroying a std::thread that is still joinable ends the program, so the handles are joined
    // first.
    ~Threads() { Join(); }
    void Join() {
        std::vector<std::thread> all;
        {
            // The list is swapped out under the lock and joined after it is released, so a new
            // request can be added during the wait.
            std::lock_guard lock(mutex);
            all.swap(running);
        }
        for (auto& t : all)
            if (t.joinable()) t.join();
    }
};

Threads& T() {
    static Threads t;
    return t;
}

void CurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool IsLoopbackHost(std::string host) {
    host = Lower(host);
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    // 127.0.0.0/8, written as a plain dotted quad.
    int parts = 0, value = -1;
    std::vector<int> octets;
    for (char c : host + ".") {
        if (c == '.') {
            // A value of -1 means no digit came since the last dot, so "127..0.1" fails here.
            if (value < 0 || value > 255) return false;
            octets.push_back(value);
            value = -1;
            ++parts;
        } else if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            // Checked at each digit, so a long run of digits cannot overflow value.
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 4 && octets[0] == 127;
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const std::size_t n = size * count;
    // Returning fewer bytes than were offered makes libcurl abort with a write error, which
    // Perform reports.
    if (body->size() + n > (1u << 20)) return 0; // a check needs no more than a megabyte
    body->append(data, n);
    return n;
}

WebResponse Perform(const std::string& url, double timeoutSeconds) {
    WebResponse r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "no web client";
        return r;
    }
    const long timeoutMs = long(std::clamp(timeoutSeconds, 0.05, 60.0) * 1000.0);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead to a host the loopback check has not seen; a 302 therefore comes back
    // as the answer itself, with ok set.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        r.error = curl_easy_strerror(rc);
    } else if (r.status >= 400) {
        r.error = "HTTP " + std::to_string(r.status);
    } else {
        r.ok = true;
    }
    return r;
}

} // namespace

bool WebRequest::IsLoopbackUrl(const std::string& url) {
    CurlOnce();
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = false;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            const std::string s = Lower(scheme);
            ok = (s == "http" || s == "https") && IsLoopbackHost(host);
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}

void WebRequest::Get(const std::string& url, double timeoutSeconds, std::function<void(WebResponse)> onMainThread) {
    Pump::Install();
    if (!IsLoopbackUrl(url)) {
        engine::Log::Warning(engine::Str("web: refused ", url, ": only this machine is reachable"));
        WebResponse r;
        r.error = "refused: not a loopback address";
        Pump::Post([cb = std::move(onMainThread), r] {
            if (cb) cb(r);
        });
        return;
    }
    CurlOnce();
    Threads& t = T();
    // Raised before the thread exists, so the thread's own decrement cannot come first.
    ++t.inFlight;
    std::lock_guard lock(t.mutex);
    t.running.emplace_back([url, timeoutSeconds, cb = std::move(onMainThread)]() mutable {
        WebResponse r = Perform(url, timeoutSeconds);
        Pump::Post([cb = std::move(cb), r = std::move(r)] {
            if (cb) cb(r);
        });
        // Lowered after the post, so a count of zero means the fetched answers are already queued.
        --T().inFlight;
    });
}

int WebRequest::InFlight() { return T().inFlight.load(); }

void WebRequest::JoinAll() { T().Join(); }

} // namespace sdk
