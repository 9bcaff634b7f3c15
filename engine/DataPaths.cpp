/*
 * Decides which directory holds the player's files and builds paths inside it. File() screens the
 * name and joins it to Directory(), which resolves the location from the override, the environment
 * or the home directory and creates it when it differs from the last one made. The override and
 * that last created path sit behind one mutex, so SetOverride and Directory can be called from
 * different threads. AssetRoot shares none of that state and looks beside the executable instead.
 */
#include "engine/DataPaths.h"

#include "engine/Log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

namespace engine {
namespace {
struct PathState {
    std::mutex mutex;
    std::filesystem::path override;
    std::filesystem::path created; // last directory we made sure exists
};

PathState& State() {
    static PathState s;
    return s;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::filesystem::path Resolve(const std::filesystem::path& override) {
    if (!override.empty()) return override;
    if (auto dir = Env("PETSHOP_DATA_DIR"); !dir.empty()) return dir;
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (auto xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') return std::filesystem::path(xdg) / "petshop";
    std::string home = Env("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) {
        Log::Warning("DataPaths: no HOME; using ./petshop-data");
        return std::filesystem::path("petshop-data");
    }
    return std::filesystem::path(home) / ".local" / "share" / "petshop";
}

// "." needs its own test because the search for ".." does not catch it. A name like "a..b" is
// turned down too, although it could not leave the directory.
bool IsSafeName(std::string_view name) {
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

// Keeps what is readable, so a mistaken name still lands in a recognisable file inside the directory.
std::string SafeName(std::string_view name) {
    std::string out;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        // A dot is kept only after a character that is not a dot, so the result can neither start
        // with one nor contain "..": "../a" becomes "_._a".
        bool dot = c == '.' && !out.empty() && out.back() != '.';
        out += (plain || dot) ? c : '_';
    }
    return out.empty() ? "unnamed" : out;
}
} // namespace

void DataPaths::SetOverride(const std::filesystem::path& dir) {
    std::lock_guard lock(State().mutex);
    State().override = dir;
}

std::filesystem::path DataPaths::Directory() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::filesystem::path dir = Resolve(s.override);
    // A failed creation leaves `created` as it was, so the next call tries again. The path is
    // returned either way.
    if (dir != s.created) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) Log::Error(Str("DataPaths: cannot create data directory '", dir.string(), "': ", ec.message()));
        else s.created = dir;
    }
    return dir;
}

std::filesystem::path DataPaths::File(std::string_view name) {
    if (IsSafeName(name)) return Directory() / std::string(name);
    std::string safe = SafeName(name);
    Log::Error(Str("DataPaths: refusing file name '", name, "'; using '", safe, "'"));
    return Directory() / safe;
}

std::filesystem::path DataPaths::AssetRoot(std::string_view folder) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two steps up from the binary: /opt/game/bin/petshop looks in /opt/game/assets.
        auto beside = exe.parent_path().parent_path() / "assets";
        if (std::filesystem::is_directory(beside / std::string(folder), ec)) return beside;
    }
    // engine/DataPaths.cpp -> <source tree>/assets
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
}

} // namespace engine
