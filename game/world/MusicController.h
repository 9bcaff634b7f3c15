#pragma once
// The one place where the game's sounds are played and their volumes applied: two looping music
// tracks mixed by where the player stands, a source for every one-shot game sound and one for
// the player's own sounds.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace Tovanix {

class MusicController : public engine::Component {
    ENGINE_COMPONENT(MusicController)

    // Set at creation, cleared when this hub is destroyed.
    static inline MusicController* ins = nullptr;

    // The mascot's own voice follows the sound volume too; the mascot registers it here when it
    // is created. Reads null once the mascot is gone.
    static inline engine::Ref<engine::AudioSource> mascotSource;

    float volumeMusic = 1.0f; // 0..1, "SaveMusic"
    float volumeSound = 1.0f; // 0..1, "SaveSound"
    float lookSensitivity = 0.0f; // not read

    engine::Ref<engine::AudioSource> aus_BGInStore;  // looping store music
    engine::Ref<engine::AudioSource> aus_BGInStreet; // looping street music
    engine::Ref<engine::AudioSource> aus;            // every one-shot game sound
    engine::Ref<engine::AudioSource> aus_player;     // the player's own sounds
    engine::Ref<engine::AudioSource> aus_PlayerBreath; // not used here

    // Clips; each defaults to the game clip of its own name.
    engine::AudioClipPtr footStep_1 = engine::AudioClips::Get("footStep_1");
    engine::AudioClipPtr footStep_2 = engine::AudioClips::Get("footStep_2");
    engine::AudioClipPtr pickUpBox = engine::AudioClips::Get("pickUpBox");
    engine::AudioClipPtr dropBox = engine::AudioClips::Get("dropBox");
    engine::AudioClipPtr openBox = engine::AudioClips::Get("openBox");
    engine::AudioClipPtr throwBox = engine::AudioClips::Get("throwBox");
    engine::AudioClipPtr placeProduct = engine::AudioClips::Get("placeProduct");
    engine::AudioClipPtr putShelves = engine::AudioClips::Get("putShelves");
    engine::AudioClipPtr openShop = engine::AudioClips::Get("openShop");
    engine::AudioClipPtr closeShop = engine::AudioClips::Get("closeShop");
    engine::AudioClipPtr checkProduct = engine::AudioClips::Get("checkProduct");
    engine::AudioClipPtr confirmMoney = engine::AudioClips::Get("confirmMoney");
    engine::AudioClipPtr buylLisence = engine::AudioClips::Get("buylLisence");
    engine::AudioClipPtr dollar = engine::AudioClips::Get("dollar");
    engine::AudioClipPtr coin = engine::AudioClips::Get("coin");
    engine::AudioClipPtr deliveryComplete = engine::AudioClips::Get("deliveryComplete");
    engine::AudioClipPtr endDay = engine::AudioClips::Get("endDay");
    engine::AudioClipPtr startNewDay = engine::AudioClips::Get("startNewDay");
    engine::AudioClipPtr levelUp = engine::AudioClips::Get("levelUp");
    engine::AudioClipPtr dogPickUp = engine::AudioClips::Get("dogPickUp");
    engine::AudioClipPtr panda_cabybara_PickuUpandEat = engine::AudioClips::Get("panda_cabybara_PickuUpandEat");
    engine::AudioClipPtr dogEat = engine::AudioClips::Get("dogEat");
    engine::AudioClipPtr catEat = engine::AudioClips::Get("catEat");
    engine::AudioClipPtr catPickUp = engine::AudioClips::Get("catPickUp");
    engine::AudioClipPtr dogWhining = engine::AudioClips::Get("dogWhining");
    engine::AudioClipPtr catWhining = engine::AudioClips::Get("catWhining");
    engine::AudioClipPtr cleanCage = engine::AudioClips::Get("cleanCage");
    engine::AudioClipPtr eatAnimal = engine::AudioClips::Get("eatAnimal");
    engine::AudioClipPtr brush = engine::AudioClips::Get("brush");
    engine::AudioClipPtr femaleDisappointed = engine::AudioClips::Get("femaleDisappointed");
    engine::AudioClipPtr female_WaitingForPayment = engine::AudioClips::Get("female_WaitingForPayment");
    engine::AudioClipPtr male_WaitingForPayment = engine::AudioClips::Get("male_WaitingForPayment");
    engine::AudioClipPtr thankYouFamale = engine::AudioClips::Get("thankYouFamale");
    engine::AudioClipPtr thankYouMale = engine::AudioClips::Get("thankYouMale");
    engine::AudioClipPtr successfulPaymentMale = engine::AudioClips::Get("successfulPaymentMale");
    engine::AudioClipPtr successfulPaymentFamale = engine::AudioClips::Get("successfulPaymentFamale");
    engine::AudioClipPtr paymentFailedMale_1 = engine::AudioClips::Get("paymentFailedMale_1");
    engine::AudioClipPtr paymentFailedFamale_1 = engine::AudioClips::Get("paymentFailedFamale_1");
    engine::AudioClipPtr paymentFailedFamale_2 = engine::AudioClips::Get("paymentFailedFamale_2");
    engine::AudioClipPtr updatedPrice = engine::AudioClips::Get("updatedPrice");
    engine::AudioClipPtr mascot = engine::AudioClips::Get("mascot");

    // Once, over whatever is playing (overlaps allowed).
    void SetSoundInGame(const engine::AudioClipPtr& clip);
    void SetSoundPlayer(const engine::AudioClipPtr& clip);

    // Both music tracks at volumeMusic.
    void SetVolumeMusic();
    // The game and player sources, and the mascot's when there is one, at volumeSound.
    void SetVolumeSound();
    // The track of where the player is at volumeMusic, the other at a third of it.
    void SetMusicInStore();
    void SetMusicInStreet();

    // Read "SaveMusic" / "SaveSound"; an absent key is written as 1 and flushed.
    void LoadDataMusic();
    void LoadDataSound();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

} // namespace Tovanix
