// Clips, sources, the mixer and the recording null device.
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/audio/Wav.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace engine;
namespace fs = std::filesystem;

// One simulated frame. Durations in the tests turn into frame counts through it: a clip of 0.5 s
// lasts 30 frames, one of 0.2 s lasts 12.
constexpr float kDt = 1.0f / 60.0f;

// Every clip the game's audio hub names, plus its two music tracks.
const char* const kGameClips[] = {
    "footStep_1", "footStep_2", "pickUpBox", "dropBox", "openBox", "throwBox", "placeProduct", "putShelves",
    "openShop", "closeShop", "checkProduct", "confirmMoney", "buylLisence", "dollar", "coin", "deliveryComplete",
    "endDay", "startNewDay", "levelUp", "dogPickUp", "panda_cabybara_PickuUpandEat", "dogEat", "catEat",
    "catPickUp", "dogWhining", "catWhining", "cleanCage", "eatAnimal", "brush", "femaleDisappointed",
    "female_WaitingForPayment", "male_WaitingForPayment", "thankYouFamale", "thankYouMale",
    "successfulPaymentMale", "successfulPaymentFamale", "paymentFailedMale_1", "paymentFailedFamale_1",
    "paymentFailedFamale_2", "updatedPrice", "mascot", "musicInStore", "musicInStreet", "button_click"};

// A clip whose every sample is different, so an off-by-one in the mixer shows.
AudioClipPtr Ramp(std::string name, float seconds, int rate = 44100) {
    // The product is truncated to whole samples: 0.5 s at 44100 Hz gives 22050 of them, and at
    // 22050 Hz 11025.
    std::vector<float> s(std::size_t(seconds * float(rate)));
    // A sawtooth that climbs by 1/128 per sample from -100/128 to 99/128 and starts again after
    // 200 samples. Multiples of 1/128 are exact in a float and stay inside -1..1, so a single
    // voice is not touched by clamping and its samples can be compared closely.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = float(int(i % 200) - 100) / 128.0f;
    return std::make_shared<AudioClip>(std::move(name), rate, std::move(s));
}

// Makes a fresh directory for one test. An empty path means failure, which SetUp turns into a
// fatal assertion before anything is written.
fs::path MakeTempDir() {
    // Has to be a modifiable string, because mkdtemp writes the chosen name over the six X
    // characters in place.
    std::string pattern = (fs::temp_directory_path() / "petshop-audio-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Binary mode keeps the bytes as given. The stream closes on return, so a clip lookup right after
// the call finds the whole file. The directory must exist already; SetUp creates "audio" for this.
void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives each test its own engine, an empty asset directory and a list of the warnings logged so
// far. Tests start sounds through Source, move time on with Frames, then read what the null device
// recorded, either as the voices audible now or as a log of start, stop and end events.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        ASSERT_FALSE(dir_.empty());
        fs::create_directories(dir_ / "audio");
        AudioClips::SetAssetRoot(dir_); // whatever the real assets hold, these tests see only their own
        Log::SetStderrEnabled(false);
        // The hook is a plain function with a context pointer, so the lambda captures nothing and
        // gets the fixture back from the void pointer. The pointer must stay valid until TearDown
        // removes the hook.
        Log::SetHook(
            [](LogLevel level, std::string_view m, void* self) {
                // Warnings and anything more severe are kept. The view is copied into a string,
                // since its text need not outlive the call.
                if (level >= LogLevel::Warning) static_cast<AudioTest*>(self)->warnings_.emplace_back(m);
            },
            this);
    }
    void TearDown() override {
        // Has to happen before the fixture is destroyed: warnings_ goes before engine_ does, and a
        // message logged while the engine shuts down would otherwise be written into a dead
        // vector.
        Log::SetHook(nullptr, nullptr);
        Log::SetStderrEnabled(true);
        // The asset root is reset first, so the clip lookup does not point at a directory that is
        // about to be deleted.
        AudioClips::SetAssetRoot({});
        fs::remove_all(dir_);
    }

    // The clip is assigned after the component was added, so the source has nothing to play at the
    // moment it is added. Tests that want the clip heard call Play themselves, which keeps the
    // count of start events predictable.
    AudioSource* Source(const std::string& name, AudioClipPtr clip = nullptr, bool loop = false) {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        s->SetLoop(loop);
        return s;
    }
    AudioMixer& mixer() { return AudioMixer::Get(); }
    // Dereferences without a check, so it may be called only while a null backend is installed.
    NullAudioBackend& device() { return *mixer().nullBackend(); }
    // Picks the events of one kind out of the device log, in the order they were logged. The
    // result is a copy, so it stays usable after ClearLog or further frames.
    std::vector<AudioEvent> Events(AudioEventKind kind) {
        std::vector<AudioEvent> out;
        for (const auto& e : device().log())
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    void Frames(int n) { engine_.RunFrames(n, kDt); }
    // Matches a fragment of any warning collected since the start of the test or the last
    // warnings_.clear(), so the tests do not depend on the full wording.
    bool Warned(const std::string& part) const {
        return std::any_of(warnings_.begin(), warnings_.end(),
                           [&](const std::string& w) { return w.find(part) != std::string::npos; });
    }

    // Declared first, so it is built before the other members and destroyed after them.
    Engine engine_;
    fs::path dir_;
    std::vector<std::string> warnings_;
};

// --- playback over game time ----------------------------------------------------------------

TEST_F(AudioTest, ClipEndsAfterItsLengthAtAnyRateAndPitch) {
    // The expected frame count is 0.5 s / pitch * 60. Pitch 2 gives 15 frames and pitch 0.5 gives
    // 60; the sample rate does not enter, because half the rate also means half the samples.
    struct Case {
        int rate;
        float pitch;
        int framesToEnd; // of 1/60 s
    };
    const Case cases[] = {{44100, 1.0f, 30}, {22050, 1.0f, 30}, {44100, 2.0f, 15}, {22050, 0.5f, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, pitch " << c.pitch);
        // The event counts below are per case, so the events of the previous case must go.
        device().ClearLog();
        auto* s = Source("speaker", Ramp("half-second", 0.5f, c.rate));
        s->SetPitch(c.pitch);
        s->Play();
        // Stops one frame short of the end. With pitch 2 that is 14 frames, or 14 / 60 * 2 = 0.467
        // s into a clip of 0.5 s.
        Frames(c.framesToEnd - 1);
        EXPECT_TRUE(s->isPlaying());
        // time() counts seconds of the clip and not of the game, hence the factor of the pitch.
        EXPECT_NEAR(s->time(), (c.framesToEnd - 1) * kDt * c.pitch, 1e-3);
        // One frame reaches the end and the second goes past it, so rounding in the sum of the
        // steps cannot leave the voice just short.
        Frames(2);
        EXPECT_FALSE(s->isPlaying());
        auto starts = Events(AudioEventKind::Start), ends = Events(AudioEventKind::End);
        // Fatal checks, because the first element of both lists is read next.
        ASSERT_EQ(starts.size(), 1u);
        ASSERT_EQ(ends.size(), 1u);
        // The tolerance is far smaller than a frame of 0.0167 s. An end stamped with the time of
        // the game frame that noticed it could miss it; it has to be worked out from the clip's
        // length and pitch.
        EXPECT_NEAR(ends[0].time - starts[0].time, 0.5 / c.pitch, 1e-6) << "the end is placed on the exact frame";
        EXPECT_EQ(ends[0].source, "speaker");
        EXPECT_EQ(ends[0].clip, "half-second");
        EXPECT_FALSE(ends[0].oneShot);
        // The frame after Destroy lets the removal take effect before the next case creates
        // another source called "speaker".
        Destroy(s->gameObject());
        Frames(1);
    }
}

TEST_F(AudioTest, LoopKeepsPlayingAndWrapsItsTime) {
    auto* s = Source("music", Ramp("bar", 0.25f), /*loop=*/true);
    s->Play();
    Frames(100); // 1.67 s: six and a bit loops
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GE(s->time(), 0.0f);
    EXPECT_LT(s->time(), 0.25f);
    // 100 frames are 1.667 s. Six passes take 1.5 s, which leaves the position at about 0.167 s.
    EXPECT_NEAR(s->time(), std::fmod(100 * kDt, 0.25f), 1e-3);
    // Wrapping round is not an end and logs nothing.
    EXPECT_TRUE(Events(AudioEventKind::End).empty());

    s->SetLoop(false); // the running voice hears it: it ends at the end of this pass
    // About 0.083 s of the pass is left, which is 5 frames; 16 are well past it.
    Frames(16);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Events(AudioEventKind::End).size(), 1u);
}

TEST_F(AudioTest, OneShotsOverlapEndOnTheirOwnAndLeaveTheMainClipAlone) {
    auto* s = Source("effects");
    auto clip = Ramp("ding", 0.2f);
    s->PlayOneShot(clip);
    Frames(3);
    // The three one-shots start at frames 0, 3 and 6. At 12 frames each they end at frames 12, 15
    // and 18, which the counts further down rely on.
    s->PlayOneShot(clip, 0.5f);
    Frames(3);
    s->PlayOneShot(clip);
    auto audible = device().Audible();
    ASSERT_EQ(audible.size(), 3u);
    for (const auto& v : audible) EXPECT_TRUE(v.oneShot);
    EXPECT_FALSE(s->isPlaying()) << "one-shots are not the source's clip";
    EXPECT_EQ(device().StartCount("ding", "effects"), 3);

    Frames(7); // 13 frames = 0.217 s: the first (0.2 s) has ended, the other two still ring
    EXPECT_EQ(device().Audible().size(), 2u);
    // 23 frames in all, past the last end at frame 18.
    Frames(10);
    EXPECT_TRUE(device().Audible().empty());
    auto ends = Events(AudioEventKind::End);
    ASSERT_EQ(ends.size(), 3u);
    // The ends keep the spacing of the starts: 3 frames, or 0.05 s.
    EXPECT_NEAR(ends[1].time - ends[0].time, 3 * kDt, 1e-3);

    // A main clip and a one-shot on one source do not cut each other off.
    s->SetClip(Ramp("long", 2.0f));
    s->Play();
    s->PlayOneShot(clip);
    s->PlayOneShot(clip);
    // One voice for the main clip and two for the one-shots.
    EXPECT_EQ(mixer().voiceCount(), 3);
    s->Play(); // a restart replaces the main clip only
    EXPECT_EQ(mixer().voiceCount(), 3);
}

TEST_F(AudioTest, VolumeMuteAndMasterReachPlayingVoices) {
    auto* store = Source("store", Ramp("storeTrack", 1.0f), true);
    auto* street = Source("street", Ramp("streetTrack", 1.0f), true);
    store->Play();
    street->Play();
    // Both sources are playing already, so the new volume has to reach a running voice and not
    // just the next Play.
    store->SetVolume(0.9f);
    street->SetVolume(0.9f / 3);
    Frames(1);
    EXPECT_FLOAT_EQ(device().VolumeOf("store"), 0.9f);
    EXPECT_FLOAT_EQ(device().VolumeOf("street"), 0.3f);
    street->SetVolume(0.9f);
    store->SetVolume(0.3f);
    // No frame has run since the setters: a volume change reaches the device at once.
    EXPECT_FLOAT_EQ(device().VolumeOf("store"), 0.3f);
    EXPECT_FLOAT_EQ(device().VolumeOf("street"), 0.9f);

    // A one-shot follows its source's volume, times its own scale, also after it started.
    auto* fx = Source("fx");
    fx->SetVolume(0.5f);
    fx->PlayOneShot(Ramp("ding", 1.0f), 0.5f);
    // Source volume 0.5 times the one-shot's own scale 0.5.
    EXPECT_FLOAT_EQ(device().VolumeOf("fx"), 0.25f);
    fx->SetVolume(1.0f);
    EXPECT_FLOAT_EQ(device().VolumeOf("fx"), 0.5f);

    AudioListener::SetVolume(0.5f);
    // The listener's volume multiplies on top of the source's: 0.9 * 0.5 = 0.45.
    EXPECT_FLOAT_EQ(device().VolumeOf("street"), 0.45f);
    // Put back to 1 so that the checks below see the source volumes unscaled.
    AudioListener::SetVolume(1.0f);

    store->SetMute(true);
    EXPECT_FLOAT_EQ(device().VolumeOf("store"), 0.0f);
    EXPECT_TRUE(store->isPlaying()) << "muted is still playing";
    store->SetMute(false);
    // Muting leaves the volume setting alone, so 0.3 returns without being set again.
    EXPECT_FLOAT_EQ(device().VolumeOf("store"), 0.3f);

    // Out of range is clamped, nonsense is refused.
    store->SetVolume(4.0f);
    // 4 is clamped to 1. The NaN that follows cannot be clamped, so it is dropped with a warning
    // and the 1 remains.
    EXPECT_FLOAT_EQ(store->volume(), 1.0f);
    store->SetVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(store->volume(), 1.0f);
    EXPECT_TRUE(Warned("volume"));
}

TEST_F(AudioTest, DeactivatingDisablingOrDestroyingStopsEverySound) {
    struct Case {
        // One way to switch a source off and its exact inverse. The lambdas capture nothing, so
        // plain function pointers can hold them.
        const char* how;
        void (*silence)(AudioSource*);
        void (*restore)(AudioSource*);
    };
    const Case cases[] = {
        {"deactivate", [](AudioSource* s) { s->gameObject()->SetActive(false); },
         [](AudioSource* s) { s->gameObject()->SetActive(true); }},
        {"deactivate parent", [](AudioSource* s) { s->transform()->parent()->gameObject()->SetActive(false); },
         [](AudioSource* s) { s->transform()->parent()->gameObject()->SetActive(true); }},
        {"disable", [](AudioSource* s) { s->SetEnabled(false); }, [](AudioSource* s) { s->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        device().ClearLog();
        // Built for each case, although only "deactivate parent" needs it, so that the three cases
        // share one body.
        auto* parent = GameObject::Create("parent");
        auto* s = GameObject::Create("voice", parent->transform())->AddComponent<AudioSource>();
        s->SetClip(Ramp("hum", 1.0f));
        s->SetLoop(true);
        s->Play();
        s->PlayOneShot(Ramp("blip", 1.0f));
        Frames(2);
        ASSERT_EQ(device().Audible().size(), 2u);
        c.silence(s);
        // Checked without running a frame: switching off silences the voices immediately. The two
        // Stop events are the looping clip and the one-shot.
        EXPECT_TRUE(device().Audible().empty());
        EXPECT_EQ(Events(AudioEventKind::Stop).size(), 2u);
        EXPECT_FALSE(s->isPlaying());
        // Playing while switched off is refused and says so.
        s->PlayOneShot(Ramp("blip", 1.0f));
        EXPECT_TRUE(device().Audible().empty());
        EXPECT_TRUE(Warned("not active"));
        // The clip comes back with the object, as play-on-awake says.
        c.restore(s);
        EXPECT_TRUE(s->isPlaying());
        // The source sits on the child, so this also shows that destroying a parent ends the
        // sounds below it once a frame has run.
        Destroy(parent);
        Frames(1);
        EXPECT_TRUE(device().Audible().empty()) << "destroyed with its object";
    }
}

TEST_F(AudioTest, PauseHoldsTheTimeAndUnPauseGoesOn) {
    auto* s = Source("radio", Ramp("song", 2.0f));
    s->Play();
    Frames(30);
    s->Pause();
    // 30 frames have played, so this is about 0.5 s. The next 30 frames pass for the game but not
    // for the clip.
    const float held = s->time();
    EXPECT_FALSE(s->isPlaying());
    Frames(30);
    EXPECT_FLOAT_EQ(s->time(), held);
    // A paused voice does not count as audible.
    EXPECT_TRUE(device().Audible().empty());
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    Frames(30);
    EXPECT_NEAR(s->time(), held + 0.5f, 1e-3);

    s->Stop();
    // Stop rewinds to the start, whereas Pause keeps the position.
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->SetTime(1.5f); // while stopped: where the next Play starts
    s->Play();
    EXPECT_NEAR(s->time(), 1.5f, 1e-6);
    // Starting at 1.5 s of a 2 s clip leaves 0.5 s, or 30 frames; one more passes the end.
    Frames(31);
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    s->SetClip(Ramp("other", 1.0f)); // a new clip stops the old one
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, InstantiatedSourceCopiesSettingsButNotPlayback) {
    // A template holds the settings to copy but makes no sound itself, even though it has a clip.
    auto* tpl = GameObject::CreateTemplate("voiceTemplate");
    auto* s = tpl->AddComponent<AudioSource>();
    s->SetClip(Ramp("greeting", 1.0f));
    s->SetVolume(0.4f);
    GameObject* a = Instantiate(tpl);
    GameObject* b = Instantiate(tpl);
    // No Play was called, so both starts come from Instantiate. Without a source name, StartCount
    // counts the clip on any source.
    EXPECT_EQ(device().StartCount("greeting"), 2) << "each copy plays on awake, the template never";
    auto* sa = a->GetComponent<AudioSource>();
    EXPECT_FLOAT_EQ(sa->volume(), 0.4f);
    // Stopping one copy must not reach the other, although both were made from the same template.
    sa->Stop();
    EXPECT_TRUE(b->GetComponent<AudioSource>()->isPlaying()) << "copies have voices of their own";
}

TEST_F(AudioTest, VoiceLimitDropsTheOldestOneShotFirst) {
    auto* music = Source("music", Ramp("loop", 1.0f), true);
    music->Play();
    auto* fx = Source("fx");
    auto clip = Ramp("tick", 1.0f);
    // Together with the music this asks for 11 voices more than the limit. The music is the oldest
    // voice, so it would be the first to go if age alone decided.
    for (int i = 0; i < AudioMixer::kMaxVoices + 10; ++i) fx->PlayOneShot(clip);
    EXPECT_EQ(mixer().voiceCount(), AudioMixer::kMaxVoices);
    EXPECT_TRUE(music->isPlaying()) << "the music is not a one-shot and stays";
}

// --- mixing -----------------------------------------------------------------------------------

TEST_F(AudioTest, MixOfAKnownClipIsItsSamplesTimesVolume) {
    auto clip = Ramp("ramp", 0.1f);
    auto* s = Source("src", clip);
    s->SetVolume(0.5f);
    s->Play();
    const int frames = 1000;
    // Two interleaved floats per frame, left then right. The 9.0 filling lies outside the valid
    // range, so a slot that Mix leaves unwritten shows up.
    std::vector<float> out(std::size_t(frames) * 2, 9.0f);
    // Mix is called directly and no frame is run, so the voice moves on by exactly the frames that
    // were mixed.
    mixer().Mix(out.data(), frames);
    for (int f = 0; f < frames; ++f) {
        // The clip runs at 44100 Hz like the output and at pitch 1, so frame f is sample f with no
        // interpolation.
        const float want = clip->samples()[std::size_t(f)] * 0.5f;
        ASSERT_FLOAT_EQ(out[2 * f], want) << "frame " << f;
        ASSERT_FLOAT_EQ(out[2 * f + 1], want) << "frame " << f;
    }
    EXPECT_NEAR(s->time(), frames / 44100.0, 1e-9);

    // The rest of the clip, then silence in the same block, and the voice is gone.
    const int rest = clip->sampleCount() - frames;
    std::vector<float> tail(std::size_t(rest + 50) * 2, 9.0f);
    mixer().Mix(tail.data(), rest + 50);
    EXPECT_FLOAT_EQ(tail[2 * (rest - 1)], clip->samples().back() * 0.5f);
    // Compared exactly: the frames after the end are overwritten with true zeros, not left at 9.0.
    for (int f = rest; f < rest + 50; ++f) ASSERT_EQ(tail[2 * f], 0.0f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, MixSumsVoicesClampsAndResamples) {
    std::vector<float> loud(100, 0.8f);
    auto clip = std::make_shared<AudioClip>("loud", 44100, loud);
    Source("a", clip)->Play();
    Source("b", clip)->Play();
    std::vector<float> out(200);
    mixer().Mix(out.data(), 100);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "0.8 + 0.8 is clamped";
    // Both sources are removed and a frame is run, so that "c" is the only voice in the second
    // part.
    Destroy(GameObject::Find("a"));
    Destroy(GameObject::Find("b"));
    Frames(1);

    // A half-rate clip lands between its samples on every other frame.
    auto half = std::make_shared<AudioClip>("half", 22050, std::vector<float>{0.0f, 0.4f, 0.2f, 0.6f});
    // A mono device at twice the clip's rate. Mix now writes one float per frame, which is why the
    // buffer below holds 8 and not 16.
    mixer().SetBackend(std::make_unique<NullAudioBackend>(AudioFormat{44100, 1}));
    Source("c", half)->Play();
    std::vector<float> mono(8, 9.0f);
    mixer().Mix(mono.data(), 8);
    // The position moves half a sample per frame. Even frames hit a sample; odd ones are the mean
    // of two neighbours, such as (0.4 + 0.2) / 2 = 0.3 at frame 3. After the last sample the
    // neighbour is silence, so frame 7 is (0.6 + 0) / 2 = 0.3.
    const float want[] = {0.0f, 0.2f, 0.4f, 0.3f, 0.2f, 0.4f, 0.6f, 0.3f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(mono[i], want[i], 1e-6) << "frame " << i;
}

// The device thread pulls while the game thread starts and stops voices.
TEST_F(AudioTest, MixingOnAnotherThreadIsSafe) {
    // Very short, so one-shots run out on the mixing thread while the main thread adds new ones.
    auto clip = Ramp("pop", 0.01f);
    auto* s = Source("fx", Ramp("bed", 0.5f), true);
    s->Play();
    AudioMixer& m = mixer(); // the engine itself is the main thread's: look it up here
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // Inside this test the name means the thread and hides the fixture's device().
    std::thread device([&] {
        std::vector<float> buf(512 * 2);
        while (!stop.load()) {
            m.Mix(buf.data(), 512);
            // Written as a negated range check so that NaN, which fails both comparisons, is
            // caught as well as values out of range.
            for (float v : buf)
                if (!(v >= -1.0f && v <= 1.0f)) std::abort();
            blocks.fetch_add(1);
        }
    });
    for (int i = 0; i < 3000; ++i) {
        s->PlayOneShot(clip, 0.3f);
        if (i % 7 == 0) s->SetVolume(float(i % 10) / 10.0f);
        // Restarts the looping clip now and then, so a main voice is replaced while it may be in
        // the middle of a block.
        if (i % 50 == 0) s->Play();
        if (i % 100 == 0) Frames(1);
    }
    while (blocks.load() < 50) std::this_thread::yield();
    // Reached only after 50 blocks were mixed, so the thread has really been running. It must be
    // joined before the test returns, since its lambda refers to locals here.
    stop = true;
    device.join();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LE(mixer().voiceCount(), AudioMixer::kMaxVoices);
}

TEST_F(AudioTest, BackendThatCannotOpenFallsBackToSilence) {
    // A device that refuses to open. Its name is what the test looks for in the warning.
    struct Broken : AudioBackend {
        bool Open(AudioMixer&, AudioFormat&) override { return false; }
        void Close() override {}
        const char* name() const override { return "broken"; }
    };
    auto* s = Source("src", Ramp("x", 0.5f));
    EXPECT_FALSE(mixer().SetBackend(std::make_unique<Broken>()));
    EXPECT_TRUE(Warned("broken"));
    ASSERT_NE(mixer().nullBackend(), nullptr);
    s->Play();
    // 40 frames are 0.667 s, longer than the clip of 0.5 s.
    Frames(40);
    EXPECT_FALSE(s->isPlaying()) << "time still moves the voices on";
}

// --- clips: the synthesizer and files --------------------------------------------------------

TEST(AudioSynthTest, EveryGameClipIsAudibleAndTheSameEveryTime) {
    for (const char* name : kGameClips) {
        SCOPED_TRACE(name);
        // Two separate runs of the synthesizer. Comparing the samples shows that no random or
        // leftover state gets into them.
        auto a = AudioSynth::Make(name), b = AudioSynth::Make(name);
        // Fatal, because the mean below divides by the count.
        ASSERT_GT(a->sampleCount(), 0);
        EXPECT_EQ(a->samples(), b->samples());
        EXPECT_EQ(a->name(), name);
        float peak = 0.0f;
        double energy = 0.0;
        for (float v : a->samples()) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
            energy += double(v) * v;
        }
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
        // The root mean square tells a real sound from a stray sample: a single full-scale sample
        // in one second at 22050 Hz gives only 0.0067.
        EXPECT_GT(std::sqrt(energy / a->sampleCount()), 0.01) << "more than a lone spike";
        EXPECT_TRUE(a->sampleRate() == 44100 || a->sampleRate() == 22050);
    }
}

// The game's clips are made when first asked for: until then they cost nothing, and whichever
// threads ask first (the game's and the device's) all get the one same clip.
TEST(AudioSynthTest, ALazyClipIsMadeOnceOnFirstUseAndIsTheSameClip) {
    for (const char* name : {"musicInStore", "coin", "footStep_2"}) {
        SCOPED_TRACE(name);
        auto lazy = AudioSynth::MakeLazy(name);
        const auto eager = AudioSynth::Make(name);
        EXPECT_FALSE(lazy->isMade());
        EXPECT_EQ(lazy->sampleRate(), eager->sampleRate()) << "known without making it";
        EXPECT_EQ(lazy->name(), name);
        // Holds addresses, not samples: equal pointers show that the threads got the same buffer
        // and not equal copies.
        std::vector<const std::vector<float>*> seen(4, nullptr);
        std::vector<std::thread> threads;
        // The index is captured by value because the loop changes it. The vector has its final
        // size and each thread writes its own slot, so no lock is needed; the slots are read after
        // the joins.
        for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &lazy->samples(); });
        for (auto& t : threads) t.join();
        EXPECT_TRUE(lazy->isMade());
        for (const auto* s : seen) EXPECT_EQ(s, seen[0]);
        EXPECT_EQ(lazy->samples(), eager->samples());
        EXPECT_EQ(lazy->length(), eager->length());
    }
}

TEST(AudioSynthTest, NamesPickTheirRecipe) {
    struct Case {
        const char* name;
        SynthRecipe recipe;
        // Bounds on the length in seconds, both inclusive.
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"footStep_1", SynthRecipe::Tap, 0.05f, 0.15f},      {"musicInStore", SynthRecipe::Music, 3.0f, 6.0f},
        {"BG_Music", SynthRecipe::Music, 3.0f, 6.0f},        {"coin", SynthRecipe::Blip, 0.1f, 0.4f},
        {"confirmMoney", SynthRecipe::Blip, 0.1f, 0.4f},     {"cashRegister", SynthRecipe::Blip, 0.1f, 0.4f},
        {"button_click", SynthRecipe::Tick, 0.005f, 0.03f}, {"brush", SynthRecipe::Noise, 0.1f, 0.6f},
        {"dogWhining", SynthRecipe::Chirp, 0.1f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recipe follows from the name alone, before any sample is made.
        EXPECT_EQ(AudioSynth::RecipeFor(c.name), c.recipe);
        auto clip = AudioSynth::Make(c.name);
        EXPECT_GE(clip->length(), c.minSeconds);
        EXPECT_LE(clip->length(), c.maxSeconds);
    }
    EXPECT_EQ(AudioSynth::Make("musicInStore")->sampleRate(), AudioSynth::kMusicRate);
    EXPECT_NE(AudioSynth::Make("footStep_1")->samples(), AudioSynth::Make("footStep_2")->samples())
        << "two steps of one walk should not sound alike";
    // Music loops: it starts and ends at rest, so the seam does not click.
    auto music = AudioSynth::Make("musicInStreet");
    // Both ends lie within 0.01 of zero, so the jump at the seam is below 0.02.
    EXPECT_LT(std::fabs(music->samples().front()), 0.01f);
    EXPECT_LT(std::fabs(music->samples().back()), 0.01f);
}

TEST_F(AudioTest, ClipsAreSharedAndAFileReplacesTheSynthesizedOne) {
    // No file exists yet, so the lookup falls back to the synthesizer.
    auto a = AudioClips::Get("coin");
    EXPECT_EQ(a, AudioClips::Get("coin"));
    EXPECT_EQ(a->origin(), AudioClip::Origin::Synthesized);

    // Includes full scale in both directions, where a conversion to 16 bits could overflow or
    // wrap.
    std::vector<float> samples = {0.0f, 0.5f, -0.5f, 0.25f, 1.0f, -1.0f};
    WriteFile(dir_ / "audio" / "coin.wav", EncodeWav(samples, 22050));
    EXPECT_EQ(AudioClips::Get("coin"), a) << "cached until told to look again";
    // Only the cache forgets the clip; the shared pointer in a keeps the old one alive.
    AudioClips::Clear();
    auto b = AudioClips::Get("coin");
    EXPECT_EQ(b->origin(), AudioClip::Origin::File);
    EXPECT_EQ(b->sampleRate(), 22050);
    ASSERT_EQ(b->sampleCount(), 6);
    // One step of a 16-bit sample is 1/32768, the most that the round trip through the file may
    // lose.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(b->samples()[std::size_t(i)], samples[std::size_t(i)], 1.0 / 32768);
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(AudioTest, BadWavIsRefusedWithALogAndTheSynthesizedClipIsUsed) {
    std::vector<std::uint8_t> bad = EncodeWav({0.1f, 0.2f}, 44100);
    // Byte 20 is the low byte of the format tag, which is 1 for PCM. The rest of the file stays
    // valid.
    bad[20] = 3; // float samples: not what we read
    WriteFile(dir_ / "audio" / "dollar.wav", bad);
    auto clip = AudioClips::Get("dollar");
    EXPECT_EQ(clip->origin(), AudioClip::Origin::Synthesized);
    EXPECT_EQ(clip->samples(), AudioSynth::Make("dollar")->samples());
    EXPECT_TRUE(Warned("dollar.wav")) << "the log names the file";

    // Cleared so that the next check cannot be met by the message about the file.
    warnings_.clear();
    // The name contains path parts, so it is refused as a name and the clip is synthesized.
    auto sneaky = AudioClips::Get("../audio/dollar");
    EXPECT_EQ(sneaky->origin(), AudioClip::Origin::Synthesized);
    EXPECT_TRUE(Warned("not a plain name"));
}

TEST(WavTest, MalformedFilesAreRefusedWithAReason) {
    // A 44-byte header and four 16-bit mono samples, 52 bytes in all. Each broken case is this
    // file with one thing changed, so only that change can be the cause of the refusal.
    const std::vector<std::uint8_t> good = EncodeWav({0.1f, -0.2f, 0.3f, -0.4f}, 44100);
    ASSERT_TRUE(ParseWav(good));

    // Overwrites bytes of a copy in place, so the length stays the same. The offsets used are: 16
    // format chunk size, 20 format tag, 22 channels, 24 sample rate, 32 block size, 34 bits per
    // sample, 36 data chunk name and 40 data size.
    auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        auto b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    // Keeps the first n bytes: 12 leave just the RIFF header, 30 end inside the format chunk.
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)); };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // Some cases rest on arithmetic. Mono at 16 bits needs a block size of 2, so 4 is wrong; a
    // data size of 1 is less than one 2-byte sample, so nothing can be read.
    const Case cases[] = {
        {"empty", {}, "RIFF"},
        {"not RIFF", with(0, {'R', 'I', 'F', 'X'}), "RIFF"},
        {"not WAVE", with(8, {'A', 'V', 'I', ' '}), "RIFF"},
        {"header only", cut(12), "no format chunk"},
        {"format chunk cut", cut(30), "past the end"},
        {"format chunk too short", with(16, {8, 0, 0, 0}), "too short"},
        {"compressed", with(20, {2, 0}), "not plain PCM"},
        {"8-bit", with(34, {8, 0}), "8-bit"},
        {"no channels", with(22, {0, 0}), "0 channels"},
        {"rate 0", with(24, {0, 0, 0, 0}), "sample rate 0"},
        {"block size wrong", with(32, {4, 0}), "block size"},
        {"data past the end", with(40, {0xff, 0xff, 0, 0}), "past the end"},
        {"huge chunk size", with(16, {0xff, 0xff, 0xff, 0xff}), "past the end"},
        {"no samples", with(40, {1, 0, 0, 0}), "no samples"},
        {"no data chunk", with(36, {'j', 'u', 'n', 'k'}), "no data chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so a reason left from the previous one cannot match.
        std::string error;
        EXPECT_FALSE(ParseWav(c.bytes, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    // Stereo is mixed down; an unknown chunk before the data and a wrong RIFF size are tolerated.
    std::vector<std::uint8_t> stereo = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                        'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,
                                        0x44, 0xac, 0, 0, 0x10, 0xb1, 2, 0, 4, 0, 16, 0,
                                        'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0,
                                        'd', 'a', 't', 'a', 4, 0, 0, 0, 0x00, 0x40, 0x00, 0x20};
    std::string error;
    // The LIST chunk has the odd size 3 and is followed by a padding byte, which the parser must
    // skip to find the data chunk.
    auto wav = ParseWav(stereo, &error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->channels, 2);
    ASSERT_EQ(wav->samples.size(), 1u);
    // The two channels are 0x4000 and 0x2000, or 0.5 and 0.25 of full scale. Their mean, 0.375,
    // becomes the one mono sample.
    EXPECT_FLOAT_EQ(wav->samples[0], (0.5f + 0.25f) / 2);
}

} // namespace
