#pragma once
// Opening a web link or the store page. Only "http://", "https://" and the store's "market://"
// links are opened; anything else (file:, javascript:, a bare word, control characters) is refused
// with a log line. The default opener runs xdg-open with the link as its one argument through
// posix_spawnp, never through a shell; headless runs (tests, CI) log the link and spawn nothing.
// Tests put their own opener in place.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

class UrlOpener {
public:
    using Opener = std::function<bool(const std::string& url)>;

    static bool IsAllowed(std::string_view url);
    // True when the link was allowed and handed to the opener, which accepted it.
    static bool Open(const std::string& url);
    // nullptr goes back to the default opener.
    static void SetOpener(Opener opener);
    // Every allowed link handed over, in order (tests).
    static std::vector<std::string> Opened();
    static void Reset();

    // The default opener's work: spawns `program url` (searched on PATH) and reaps it later.
    static bool Spawn(const std::string& program, const std::string& url);
};

} // namespace sdk
