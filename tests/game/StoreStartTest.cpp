// The store started directly (--scene): its panels' pictures are painted on other threads while it
// is built. What it shows must not depend on when they finished.
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "tests/game/StoreSceneSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

class StoreStart : public gametest::RealStoreTest {
protected:
    StoreStart() { scenes::StartDirectly(SplashScene::kGameScene); }
    ~StoreStart() override { scenes::RegisterAll(); } // the next test's store has no services of its own
};

// Every picture is registered by the time the scene is built, before anything can draw it; and an
// image that asked for its picture before it was painted would keep the stand-in tile for good,
// though the registry holds the painted one by then.
TEST_F(StoreStart, EveryImageOfAPaintedPictureShowsThePaintedOne) {
    const std::set<std::string> painted = {
        "Panel_Glow", // the level-up panel
        "Gift_Glow", "Gift_Money", "Gift_Energy", "Gift_Star", "Gift_Vali1", "Gift_Vali2", // gifts, suitcases
        "Reward_CardGreen", "Reward_CardPurple", "Reward_CardOrange", "Reward_BtnGray", "Reward_BtnBlue",
        "Reward_Marker", "Reward_Play", "Reward_NoAds", // the reward page
    };
    h.Load(SplashScene::kGameScene);
    for (const std::string& name : painted)
        EXPECT_EQ(engine::Sprites::Get(name)->origin, engine::Sprite::Origin::Code) << name << " was not there when built";
    h.Frames(2);
    std::map<std::string, int> shown;
    for (engine::Image* image : engine::FindObjectsOfType<engine::Image>(true)) {
        const std::string& name = image->spriteName();
        if (!painted.contains(name)) continue;
        ++shown[name];
        engine::SpritePtr sprite = image->sprite();
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite->origin, engine::Sprite::Origin::Code) << name;
        EXPECT_EQ(sprite, engine::Sprites::Get(name)) << name << ": an older copy";
    }
    // Pictures of each of the three panels that paint them.
    for (const char* name : {"Panel_Glow", "Gift_Glow", "Reward_CardGreen"}) EXPECT_GT(shown[name], 0) << name;
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
