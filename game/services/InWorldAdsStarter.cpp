/*
 * Gives the in-scene ad SDK its camera before initialising it, then sets one fixed audience
 * profile, the same for every player.
 */
#include "game/services/InWorldAdsStarter.h"

#include "sdk/InSceneAds.h"

namespace Bravik {

void InWorldAdsStarter::Start() {
    sdk::InSceneAds::SetMainCamera(mainCamera.Get());
    sdk::InSceneAds::Initialize();
    sdk::InSceneAds::SetUserAge(21);
    sdk::InSceneAds::SetUserGender(sdk::Gender::Male);
}

void InWorldAdsStarter::OnGamePhaseChange(engine::Camera* newCamera) { sdk::InSceneAds::SetMainCamera(newCamera); }

} // namespace Bravik
