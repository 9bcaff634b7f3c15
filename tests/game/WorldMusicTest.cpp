// The audio hub: saved volumes, the store/street music mix, and which source plays which sound.
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "game/world/MusicController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tovanix;

namespace {

// Drives a MusicController through scene-like audio sources and checks both what the sources hold
// and what the null audio backend recorded. Tests build the hub with MakeHub, step frames through
// h, then compare volumes, clip starts or collected warnings. The expected mix gives the track
// where the player is the full music volume and the other one a third of it. That mix is applied
// by the first frame after creation, so tests that rely on it step a frame first.
class WorldMusic : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        // The lambda captures nothing, so it reaches the fixture through the pointer passed as the
        // last argument. Messages below Warning are dropped because tests assert exact warning
        // counts, and each kept message is copied into a string of its own.
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                if (level >= engine::LogLevel::Warning) static_cast<WorldMusic*>(self)->warnings.emplace_back(m);
            },
            this);
    }
    // The hook holds a raw pointer to this fixture, and warnings is destroyed before h, so the
    // hook has to be detached here, before any member goes. mascotSource is static and would
    // otherwise carry over into the next test.
    void TearDown() override {
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
        MusicController::mascotSource = nullptr;
    }

    // The object's name matters: the backend reports starts and volumes under it, as in
    // VolumeOf("store"). With music set, the name "store" selects the store track and any other
    // name gets the street track, looping and already playing when the hub wakes.
    engine::AudioSource* Source(const std::string& name, bool music = false) {
        auto* s = engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
        if (music) {
            s->SetClip(engine::AudioClips::Get(name == "store" ? "musicInStore" : "musicInStreet"));
            s->SetLoop(true);
            s->Play();
        }
        return s;
    }

    // The hub as the scene wires it: sources set before it wakes.
    MusicController* MakeHub() {
        store = Source("store", true);
        street = Source("street", true);
        game = Source("game");
        player = Source("player");
        auto* go = engine::GameObject::Create("MusicController");
        // Deactivating the object before AddComponent holds back the hub's wake-up until
        // SetActive(true), when all four sources are in place. On an active object the hub would
        // wake with none of them set.
        go->SetActive(false);
        auto* hub = go->AddComponent<MusicController>();
        hub->aus_BGInStore = store;
        hub->aus_BGInStreet = street;
        hub->aus = game;
        hub->aus_player = player;
        go->SetActive(true);
        return hub;
    }

    // Gives the device's side of the story: which clip was started on which source, and at what
    // volume, as opposed to the values the AudioSource objects report.
    engine::NullAudioBackend& device() { return *engine::AudioMixer::Get().nullBackend(); }

    // Declared first so that it is built before the other members and destroyed after them. The
    // source pointers below refer to the objects of the latest MakeHub call.
    engine::Harness h;
    std::vector<std::string> warnings;
    engine::AudioSource* store = nullptr;
    engine::AudioSource* street = nullptr;
    engine::AudioSource* game = nullptr;
    engine::AudioSource* player = nullptr;
};

TEST_F(WorldMusic, WithoutStoredSettingsBothVolumesAreOneAndNothingIsWritten) {
    MusicController* hub = MakeHub();
    EXPECT_EQ(MusicController::ins, hub);
    EXPECT_EQ(hub->volumeMusic, 1.0f);
    EXPECT_EQ(hub->volumeSound, 1.0f);
    EXPECT_EQ(game->volume(), 1.0f);
    EXPECT_EQ(player->volume(), 1.0f);
    h.Frames(1); // the player starts in the street
    EXPECT_FLOAT_EQ(street->volume(), 1.0f);
    EXPECT_FLOAT_EQ(store->volume(), 1.0f / 3.0f);
    // Waking up falls back to 1 without storing it. Writing the default is left to LoadDataMusic
    // and LoadDataSound, tested further down.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SaveMusic"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SaveSound"));
}

TEST_F(WorldMusic, StoredVolumesApplyAtCreationAndTheMusicFollowsThePlayer) {
    // The values have to be stored before MakeHub, because the hub picks them up while waking.
    engine::PlayerPrefs::SetFloat("SaveMusic", 0.9f);
    engine::PlayerPrefs::SetFloat("SaveSound", 0.4f);
    MusicController* hub = MakeHub();
    EXPECT_FLOAT_EQ(hub->volumeMusic, 0.9f);
    EXPECT_FLOAT_EQ(hub->volumeSound, 0.4f);
    EXPECT_FLOAT_EQ(game->volume(), 0.4f);
    EXPECT_FLOAT_EQ(player->volume(), 0.4f);
    EXPECT_FLOAT_EQ(store->volume(), 0.9f) << "both tracks at the music volume until the start step";
    EXPECT_FLOAT_EQ(street->volume(), 0.9f);

    // The first frame applies the street mix: street stays at 0.9 and store drops to 0.9 / 3 =
    // 0.3.
    h.Frames(1);
    EXPECT_FLOAT_EQ(street->volume(), 0.9f);
    EXPECT_FLOAT_EQ(store->volume(), 0.3f);

    hub->SetMusicInStore();
    EXPECT_FLOAT_EQ(store->volume(), 0.9f);
    EXPECT_FLOAT_EQ(street->volume(), 0.3f);
    // The sources changed as soon as SetMusicInStore returned. The device is read after two more
    // frames, so this covers the volume that arrives at the playing voices.
    h.Frames(2);
    EXPECT_NEAR(device().VolumeOf("store"), 0.9f, 1e-5f) << "the playing tracks really take it";
    EXPECT_NEAR(device().VolumeOf("street"), 0.3f, 1e-5f);

    hub->SetMusicInStreet();
    EXPECT_FLOAT_EQ(store->volume(), 0.3f);
    EXPECT_FLOAT_EQ(street->volume(), 0.9f);
}

TEST_F(WorldMusic, ASettingsChangeReachesEverySourceAndTheMascot) {
    MusicController* hub = MakeHub();
    h.Frames(1);
    // Assigning volumeSound is half of a change; SetVolumeSound then hands the value to the game
    // and player sources.
    hub->volumeSound = 0.25f;
    hub->SetVolumeSound(); // no mascot yet: nothing else to reach
    EXPECT_FLOAT_EQ(game->volume(), 0.25f);
    EXPECT_FLOAT_EQ(player->volume(), 0.25f);
    EXPECT_FLOAT_EQ(store->volume(), 1.0f / 3.0f) << "sound volume leaves the music alone";

    engine::AudioSource* mascot = Source("mascot");
    // The mascot is not among the hub's wired fields. It is reached through this static, which is
    // read when SetVolumeSound runs, so a mascot that appears after the hub still gets 0.6.
    MusicController::mascotSource = mascot;
    hub->volumeSound = 0.6f;
    hub->SetVolumeSound();
    EXPECT_FLOAT_EQ(mascot->volume(), 0.6f);
    EXPECT_FLOAT_EQ(game->volume(), 0.6f);

    // SetVolumeMusic puts both tracks at the full value and does not keep the one-third cut: the
    // result is 0.5 and 0.5, not 0.5 and about 0.167. SetMusicInStore or SetMusicInStreet sets the
    // mix again.
    hub->volumeMusic = 0.5f;
    hub->SetVolumeMusic();
    EXPECT_FLOAT_EQ(store->volume(), 0.5f);
    EXPECT_FLOAT_EQ(street->volume(), 0.5f);
    EXPECT_FLOAT_EQ(mascot->volume(), 0.6f);

    engine::Destroy(mascot->gameObject()); // the mascot gone, the hub carries on
    // The frame lets the destruction finish. Nobody resets mascotSource here, so SetVolumeSound
    // meets a handle whose object is gone and has to pass over it without a warning.
    h.Frames(1);
    hub->SetVolumeSound();
    EXPECT_TRUE(warnings.empty());
}

TEST_F(WorldMusic, GameSoundsGoToTheGameSourceAndThePlayersToThePlayerSource) {
    MusicController* hub = MakeHub();
    h.Frames(1);
    hub->SetSoundInGame(hub->confirmMoney);
    hub->SetSoundInGame(hub->confirmMoney); // overlapping: both ring
    hub->SetSoundPlayer(hub->footStep_1);
    EXPECT_EQ(device().StartCount("confirmMoney", "game"), 2);
    EXPECT_EQ(device().StartCount("confirmMoney", "player"), 0);
    EXPECT_EQ(device().StartCount("footStep_1", "player"), 1);
    EXPECT_EQ(device().StartCount("footStep_1", "game"), 0);
    // StartCount would be 2 even if the second start had cut off the first. Counting the one-shot
    // voices still audible on the game source proves that both are sounding; oneShot adds 1 or 0.
    int gameVoices = 0;
    for (const auto& v : device().Audible())
        if (v.source == "game") gameVoices += v.oneShot;
    EXPECT_EQ(gameVoices, 2);
    EXPECT_TRUE(store->isPlaying()) << "a one-shot never cuts the music";
    EXPECT_TRUE(street->isPlaying());
}

TEST_F(WorldMusic, EveryClipDefaultsToTheGameClipOfItsName) {
    MusicController* hub = MakeHub();
    // Pairs each clip field with the expected clip name. The spelling must match the field's
    // exactly, odd ones included, and a clip field added to the hub needs a row here to be
    // checked.
    const std::pair<engine::AudioClipPtr MusicController::*, const char*> clips[] = {
        {&MusicController::footStep_1, "footStep_1"}, {&MusicController::footStep_2, "footStep_2"},
        {&MusicController::pickUpBox, "pickUpBox"}, {&MusicController::dropBox, "dropBox"},
        {&MusicController::openBox, "openBox"}, {&MusicController::throwBox, "throwBox"},
        {&MusicController::placeProduct, "placeProduct"}, {&MusicController::putShelves, "putShelves"},
        {&MusicController::openShop, "openShop"}, {&MusicController::closeShop, "closeShop"},
        {&MusicController::checkProduct, "checkProduct"}, {&MusicController::confirmMoney, "confirmMoney"},
        {&MusicController::buylLisence, "buylLisence"}, {&MusicController::dollar, "dollar"},
        {&MusicController::coin, "coin"}, {&MusicController::deliveryComplete, "deliveryComplete"},
        {&MusicController::endDay, "endDay"}, {&MusicController::startNewDay, "startNewDay"},
        {&MusicController::levelUp, "levelUp"}, {&MusicController::dogPickUp, "dogPickUp"},
        {&MusicController::panda_cabybara_PickuUpandEat, "panda_cabybara_PickuUpandEat"},
        {&MusicController::dogEat, "dogEat"}, {&MusicController::catEat, "catEat"},
        {&MusicController::catPickUp, "catPickUp"}, {&MusicController::dogWhining, "dogWhining"},
        {&MusicController::catWhining, "catWhining"}, {&MusicController::cleanCage, "cleanCage"},
        {&MusicController::eatAnimal, "eatAnimal"}, {&MusicController::brush, "brush"},
        {&MusicController::femaleDisappointed, "femaleDisappointed"},
        {&MusicController::female_WaitingForPayment, "female_WaitingForPayment"},
        {&MusicController::male_WaitingForPayment, "male_WaitingForPayment"},
        {&MusicController::thankYouFamale, "thankYouFamale"}, {&MusicController::thankYouMale, "thankYouMale"},
        {&MusicController::successfulPaymentMale, "successfulPaymentMale"},
        {&MusicController::successfulPaymentFamale, "successfulPaymentFamale"},
        {&MusicController::paymentFailedMale_1, "paymentFailedMale_1"},
        {&MusicController::paymentFailedFamale_1, "paymentFailedFamale_1"},
        {&MusicController::paymentFailedFamale_2, "paymentFailedFamale_2"},
        {&MusicController::updatedPrice, "updatedPrice"}, {&MusicController::mascot, "mascot"},
    };
    for (const auto& [field, name] : clips) {
        const engine::AudioClipPtr& clip = hub->*field;
        // An assertion that stops the test, because the next checks dereference the clip.
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name(), name);
        EXPECT_GT(clip->sampleCount(), 0) << name;
    }
}

// Holding the game's clips makes none of them: a clip is synthesized when it is first played.
TEST_F(WorldMusic, AClipIsSynthesizedOnlyWhenItIsFirstPlayed) {
    // Empties the shared clips before the hub takes its own, so a clip already made by an earlier
    // test cannot make isMade() true here.
    engine::AudioClips::Clear();
    MusicController* hub = MakeHub();
    h.Frames(2);
    for (const auto& clip : {hub->coin, hub->dogEat, hub->mascot, hub->footStep_1})
        EXPECT_FALSE(clip->isMade()) << clip->name();
    // Playing coin makes coin alone: dogEat, held by the same hub, is still unmade a frame later.
    hub->SetSoundInGame(hub->coin);
    h.Frames(1);
    EXPECT_TRUE(hub->coin->isMade());
    EXPECT_FALSE(hub->dogEat->isMade());
}

TEST_F(WorldMusic, MissingSourceOrClipIsLoggedNotFatal) {
    auto* go = engine::GameObject::Create("hub");
    auto* hub = go->AddComponent<MusicController>(); // nothing wired
    h.Frames(1);
    hub->SetSoundInGame(hub->coin);
    hub->SetSoundPlayer(hub->footStep_2);
    hub->SetVolumeMusic();
    hub->SetVolumeSound();
    hub->SetMusicInStore();
    // Five calls give two warnings, one for each play request. The two volume calls, the mix call
    // and the start frame pass over unset sources silently.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("'coin'"), std::string::npos) << warnings[0];

    warnings.clear();
    MusicController* wired = MakeHub();
    // The reverse case: the source is there but the clip is null, which also costs one warning.
    // The coin count below shows that the unwired hub's earlier request never became a start.
    wired->SetSoundInGame(nullptr);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(device().StartCount("coin"), 0);
}

TEST_F(WorldMusic, LoadDataWritesOneForAnAbsentKeyAndFlushesIt) {
    MusicController* hub = MakeHub();
    // The 0.2 values exist in memory and have no stored key, so loading must replace them with 1
    // instead of keeping or saving them.
    hub->volumeMusic = 0.2f;
    hub->volumeSound = 0.2f;
    hub->LoadDataMusic();
    hub->LoadDataSound();
    EXPECT_EQ(hub->volumeMusic, 1.0f);
    EXPECT_EQ(hub->volumeSound, 1.0f);
    h.Crash(); // only what was flushed survives
    // The fallback of -1 tells a key that was lost in the crash from one stored as 1.
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("SaveMusic", -1.0f), 1.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("SaveSound", -1.0f), 1.0f);

    engine::PlayerPrefs::SetFloat("SaveMusic", 0.35f);
    engine::PlayerPrefs::Save();
    // A new hub is built after the crash and the old pointer is not used again. With the key
    // present, LoadDataMusic must read 0.35 and leave it stored, since the default is for an
    // absent key.
    hub = MakeHub();
    hub->LoadDataMusic();
    EXPECT_FLOAT_EQ(hub->volumeMusic, 0.35f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("SaveMusic"), 0.35f);
}

TEST_F(WorldMusic, DestroyingTheHubClearsItsHandle) {
    MusicController* hub = MakeHub();
    ASSERT_EQ(MusicController::ins, hub);
    // The static handle is checked after a frame, once the destruction has gone through. The
    // assertion above makes sure it was set, so the null at the end means it was cleared.
    engine::Destroy(hub->gameObject());
    h.Frames(1);
    EXPECT_EQ(MusicController::ins, nullptr);
}

} // namespace
