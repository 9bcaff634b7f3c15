#pragma once
// A kill at a chosen moment: what is not on disk then is lost, and nothing the dying game still
// does reaches the store (its later writes go to a scratch file).
#include "engine/PlayerPrefs.h"

#include <filesystem>
#include <functional>

namespace gametest {

inline void KillPrefs(const std::filesystem::path& dataDir) {
    engine::PlayerPrefs::Close(false);
    engine::PlayerPrefs::Open(dataDir / "after-the-kill.db");
}

// Counts the moments a step leaves a change unflushed and kills the game at the `killAt`-th (from
// 1); with 0 the moments are only counted (`seen`).
struct KillSwitch {
    int killAt = 0;
    int seen = 0;
    bool killed = false;

    std::function<void()> Arm(int at, std::filesystem::path dataDir) {
        killAt = at;
        seen = 0;
        killed = false;
        return [this, dir = std::move(dataDir)] {
            if (++seen != killAt) return;
            killed = true;
            KillPrefs(dir);
        };
    }
};

} // namespace gametest
