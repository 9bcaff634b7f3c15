/*
 * Checks a link, records it and passes it to an opener: the one set by SetOpener, or else the
 * default one, which starts a program through Spawn. Open refuses what IsAllowed rejects before
 * the link is recorded or handed on. One mutex guards the opener and the list of links.
 */
#include "sdk/UrlOpener.h"

#include "engine/Application.h"
#include "engine/Log.h"

#include <cctype>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace sdk {
namespace {

struct State {
    std::mutex mutex;
    UrlOpener::Opener opener;
    std::vector<std::string> opened;
};

State& S() {
    static State s;
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

bool DefaultOpener(const std::string& url) {
    if (engine::Application::isHeadless()) {
        engine::Log::Info(engine::Str("url: headless, not opening ", url));
        return true;
    }
    return UrlOpener::Spawn("xdg-open", url);
}

} // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    if (url.size() > 4096) return false;
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return false; // no blanks or control characters
    for (std::string_view scheme : {"http://", "https://", "market://"})
        if (StartsWithNoCase(url, scheme)) return url.size() > scheme.size();
    return false;
}

bool UrlOpener::Open(const std::string& url) {
    if (!IsAllowed(url)) {
        engine::Log::Warning(engine::Str("url: refused to open '", url.substr(0, 200), "'"));
        return false;
    }
    Opener opener;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        // Recorded before the opener runs, so a link whose opener fails is listed as well. The
        // opener is copied here and called after the lock is released, so it can itself call into
        // this class.
        s.opened.push_back(url);
        opener = s.opener;
    }
    engine::Log::Info(engine::Str("url: opening ", url));
    return opener ? opener(url) : DefaultOpener(url);
}

void UrlOpener::SetOpener(Opener opener) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.opener = std::move(opener);
}

std::vector<std::string> UrlOpener::Opened() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.opened;
}

void UrlOpener::Reset() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.opener = nullptr;
    s.opened.clear();
}

bool UrlOpener::Spawn(const std::string& program, const std::string& url) {
    // posix_spawnp wants an argv of writable characters, which the const parameters cannot give.
    std::string prog = program, arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself. Zero means only that the child was started; a
    // later failure of the program shows up as a log line, not in the result.
    if (rc != 0) {
        engine::Log::Warning(engine::Str("url: could not start ", program, " (error ", rc, ")"));
        return false;
    }
    // Reaped off the main thread so the opener leaves no zombie behind.
    std::thread([pid, program] {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
            engine::Log::Warning(engine::Str("url: ", program, " ended with status ", status));
    }).detach();
    return true;
}

} // namespace sdk
