/*
 * Asks the ad SDK for its inspector and logs only when an error comes back.
 */
#include "game/services/AdInspectorDebug.h"

#include "engine/Log.h"
#include "sdk/MobileAds.h"

void AdInspectorDebug::ActiveDebugInspector() {
    sdk::MobileAds::OpenAdInspector([](std::optional<sdk::MobileAdError> error) {
        if (error) engine::Log::Error(std::string(kErrorPrefix) + error->message);
    });
}
