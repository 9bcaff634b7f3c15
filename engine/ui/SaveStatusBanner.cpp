/*
 * Polls whether saving fails and switches the banner object on or off to match.
 */
#include "engine/ui/SaveStatusBanner.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
constexpr float kCheckInterval = 0.5f;
}

void SaveStatusBanner::Start() { Refresh(); }

void SaveStatusBanner::Update() {
    // Unscaled, so checks go on while game time is paused.
    sinceCheck_ += Time::unscaledDeltaTime();
    if (sinceCheck_ < kCheckInterval) return;
    sinceCheck_ = 0.0f;
    Refresh();
}

void SaveStatusBanner::Refresh() {
    GameObject* go = banner.Get();
    if (!go) return;
    const bool failing = PlayerPrefs::savingFails();
    // Acting only on a change keeps the warning from being logged at every check.
    if (go->activeSelf() == failing) return;
    go->SetActive(failing);
    // The log holds the details; the player gets what it means for them.
    if (failing) Log::Warning("shown on screen: progress cannot be saved");
}

} // namespace engine
