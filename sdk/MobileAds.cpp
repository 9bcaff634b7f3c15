/*
 * Simulates an ad SDK in memory: calls return at once and their answers are posted to the pump for
 * later. One mutex-guarded state holds the scripts, counters and consent setting, while a
 * generation number lets Reset silence answers still queued. Load settles its result when asked
 * and later hands over a shared ad object; showing that object raises its opening events and,
 * after the scripted time, its reward and close. Initialisation also installs a component that
 * turns pause and focus changes into app-state events. Callbacks run with the state mutex
 * released, so they can call back into these functions.
 */
#include "sdk/MobileAds.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <algorithm>
#include <utility>

namespace sdk {
namespace {

// Shared by all the calls below and guarded by its mutex, which is not recursive: code holding it
// must not call a helper that locks it again, such as CurrentDelivery, Later or DrawFill.
struct State {
    std::mutex mutex;
    int initFrames = 2;
    bool initRequested = false;
    bool initialized = false;
    std::vector<std::function<void(InitializationStatus)>> waiting;
    std::vector<bool> fills;
    std::size_t nextFill = 0;
    double showSeconds = 3.0;
    std::optional<MobileAdError> inspectorError;
    Delivery delivery = Delivery::MainThread;
    int initializeCalls = 0;
    int loadRequests = 0;
    int bannerLoads = 0;
    bool nonPersonalized = true;
    int sent[2] = {0, 0}; // personalised, non-personalised
};

State& S() {
    static State s;
    return s;
}

Generation& Gen() {
    static Generation g;
    return g;
}

Delivery CurrentDelivery() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.delivery;
}

// From the pump, `frames` frames later, unless a Reset came between.
void Later(std::function<void()> fn, int frames = 1) {
    const std::uint64_t gen = Gen().Current();
    Pump::Post([gen, fn = std::move(fn)] {
        if (Gen().Current() == gen) fn();
    }, CurrentDelivery(), frames);
}

// The due time is fixed on the real-time clock at the call, and so is the delivery; a later
// SetDelivery does not move an answer already queued.
void LaterSeconds(double seconds, std::function<void()> fn) {
    Pump::PostWhenDue(Gen(), engine::Time::realtimeSinceStartupAsDouble() + seconds, std::move(fn), CurrentDelivery());
}

// Counts one request under the consent setting of this moment and takes the next scripted result.
// With fills {false, true} the first load fails, the second fills, and the third and later ones
// fill because the script is used up.
bool DrawFill() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    ++s.loadRequests;
    ++s.sent[s.nonPersonalized ? 1 : 0];
    if (s.nextFill < s.fills.size()) return s.fills[s.nextFill++];
    return true;
}

double ShowSeconds() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.showSeconds;
}

// Follows the window: minimised or unfocused is the background.
struct MobileAdsAppStateProbe : engine::Component {
    ENGINE_COMPONENT(MobileAdsAppStateProbe)
    bool paused = false;
    bool unfocused = false;
    bool background = false;

    void OnApplicationPause(bool value) override {
        paused = value;
        Changed();
    }
    void OnApplicationFocus(bool focused) override {
        unfocused = !focused;
        Changed();
    }
    // Raises an event only when the combined state flips. If a minimise reports pause and then
    // lost focus, the second report finds background already true and adds nothing; on return,
    // Foreground waits until both flags are clear.
    void Changed() {
        const bool now = paused || unfocused;
        if (now == background) return;
        background = now;
        const AppState state = now ? AppState::Background : AppState::Foreground;
        const std::uint64_t gen = Gen().Current();
        // The lambda captures the state by value and not the probe, so it does not depend on the
        // component still existing when it runs.
        Pump::Post([gen, state] {
            if (Gen().Current() == gen) MobileAds::AppStateChanged().Raise(state);
        });
    }
};

engine::Ref<engine::GameObject>& ProbeObject() {
    static engine::Ref<engine::GameObject> r;
    return r;
}

} // namespace

bool MobileFullScreenAd::CanShowAd() const { return !shown_ && !destroyed_; }

void MobileFullScreenAd::Show() { Show(nullptr); }

void MobileFullScreenAd::Show(std::function<void(MobileReward)> onReward) {
    Pump::Install();
    // The posted lambdas hold this shared pointer, so the ad outlives its caller's reference until
    // its events are raised. The object must already be owned by a shared_ptr.
    auto self = shared_from_this();
    if (!CanShowAd()) {
        Later([self] { self->OnAdFullScreenContentFailed.Raise(MobileAdError{1, "the ad cannot be shown"}); });
        return;
    }
    // Set before anything is posted, so CanShowAd turns false at once and a second Show answers
    // with the failed event.
    shown_ = true;
    Later([self] {
        self->OnAdFullScreenContentOpened.Raise();
        self->OnAdImpressionRecorded.Raise();
        // 12500 micros are 0.0125 USD.
        self->OnAdPaid.Raise(AdValue{12500, "USD"});
    });
    LaterSeconds(ShowSeconds(), [self, onReward] {
        // An ad destroyed while it is up ends silently, with neither reward nor close event.
        // Otherwise the reward comes before the close, so a close handler can already know whether
        // it was earned.
        if (self->destroyed_) return;
        if (self->kind() == MobileAdKind::Rewarded && onReward) onReward(MobileReward{});
        self->OnAdFullScreenContentClosed.Raise();
    });
}

void MobileFullScreenAd::Destroy() { destroyed_ = true; }

void MobileBannerView::LoadAd(std::map<std::string, std::string> extras) {
    Pump::Install();
    {
        std::lock_guard lock(mutex_);
        extras_ = std::move(extras);
    }
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        ++s.bannerLoads;
    }
    auto self = shared_from_this();
    // The empty-unit test comes first, so such a load uses up no scripted fill and is not counted
    // as a sent request, though bannerLoads has already counted it.
    const bool fill = !unit_.empty() && DrawFill();
    Later([self, fill] {
        if (self->destroyed_) return;
        if (fill)
            self->OnBannerAdLoaded.Raise();
        else
            self->OnBannerAdLoadFailed.Raise(MobileAdError{self->unit_.empty() ? 1 : 3,
                                                           self->unit_.empty() ? "no ad unit id" : "no fill"});
    });
}

// Showing a destroyed banner leaves it hidden.
void MobileBannerView::Show() { visible_ = !destroyed_; }
void MobileBannerView::Hide() { visible_ = false; }
void MobileBannerView::Destroy() {
    destroyed_ = true;
    visible_ = false;
}

// Returns a copy taken under the lock, as LoadAd may replace the map from another thread.
std::map<std::string, std::string> MobileBannerView::lastExtras() const {
    std::lock_guard lock(mutex_);
    return extras_;
}

// Callers fall into three cases: already initialised, answered a frame later; initialisation under
// way, queued with the others; first call, queued and the one that posts the completion.
void MobileAds::Initialize(std::function<void(InitializationStatus)> onComplete) {
    Pump::Install();
    InstallAppStateNotifier();
    State& s = S();
    std::unique_lock lock(s.mutex);
    ++s.initializeCalls;
    if (s.initialized) {
        // Later reads the delivery under this same mutex, so the lock has to be released first or
        // the thread would deadlock.
        lock.unlock();
        Later([onComplete] {
            if (onComplete) onComplete(InitializationStatus{});
        });
        return;
    }
    s.waiting.push_back(std::move(onComplete));
    if (s.initRequested) return;
    s.initRequested = true;
    const std::uint64_t gen = Gen().Current();
    // The lock is still held here, which is why s.delivery is read directly instead of through
    // Later. The frame count is raised to at least 1, so a script of 0 or less still answers after
    // the call.
    Pump::Post([gen] {
        if (Gen().Current() != gen) return;
        std::vector<std::function<void(InitializationStatus)>> done;
        {
            State& st = S();
            std::lock_guard l(st.mutex);
            st.initialized = true;
            // The queue is emptied under the lock but run after it, so a completion may call
            // Initialize or Load itself. The flag is set first, so such a call finds the SDK
            // initialised.
            done.swap(st.waiting);
        }
        for (auto& fn : done)
            if (fn) fn(InitializationStatus{});
    }, s.delivery, std::max(1, s.initFrames));
}

bool MobileAds::initialized() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.initialized;
}

void MobileAds::Load(MobileAdKind kind, const std::string& adUnitId,
                     std::function<void(MobileAdPtr, std::optional<MobileAdError>)> onLoaded) {
    Pump::Install();
    // The result is drawn at the request and not at the answer, so scripted fills follow the order
    // of the calls. An empty unit draws nothing.
    const bool fill = !adUnitId.empty() && DrawFill();
    Later([kind, adUnitId, fill, onLoaded] {
        if (!onLoaded) return;
        if (adUnitId.empty())
            onLoaded(nullptr, MobileAdError{1, "no ad unit id"});
        else if (!fill)
            onLoaded(nullptr, MobileAdError{3, "no fill"});
        else
            onLoaded(std::make_shared<MobileFullScreenAd>(kind, adUnitId), std::nullopt);
    });
}

// Creating a banner requests nothing; that waits for LoadAd. It must be made as a shared_ptr
// because LoadAd calls shared_from_this.
MobileBannerPtr MobileAds::CreateBanner(const std::string& adUnitId) {
    return std::make_shared<MobileBannerView>(adUnitId);
}

void MobileAds::OpenAdInspector(std::function<void(std::optional<MobileAdError>)> onClosed) {
    Pump::Install();
    std::optional<MobileAdError> error;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        error = s.inspectorError;
    }
    engine::Log::Info("mobile ads: ad inspector opened");
    Later([onClosed, error] {
        if (onClosed) onClosed(error);
    });
}

void MobileAds::SetNonPersonalizedAds(bool nonPersonalized) {
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        // An unchanged setting returns early, so the log shows real changes only.
        if (s.nonPersonalized == nonPersonalized) return;
        s.nonPersonalized = nonPersonalized;
    }
    engine::Log::Info(nonPersonalized ? "mobile ads: requests ask for non-personalised ads"
                                      : "mobile ads: requests may get personalised ads");
}

bool MobileAds::nonPersonalizedAds() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.nonPersonalized;
}

Event<AppState>& MobileAds::AppStateChanged() {
    static Event<AppState> e;
    return e;
}

// Does nothing while a probe is held, so repeated Initialize calls do not add further probes. The
// object is kept across scene loads so that it goes on receiving pause and focus callbacks.
void MobileAds::InstallAppStateNotifier() {
    if (ProbeObject()) return;
    engine::GameObject* go = engine::GameObject::Create("[MobileAds app state]");
    go->AddComponent<MobileAdsAppStateProbe>();
    engine::DontDestroyOnLoad(go);
    ProbeObject() = go;
}

void MobileAds::ScriptInitializationFrames(int frames) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.initFrames = frames;
}

// A new script starts from its first entry, however far the previous one had been used.
void MobileAds::ScriptFills(std::vector<bool> fills) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.fills = std::move(fills);
    s.nextFill = 0;
}

void MobileAds::ScriptShowSeconds(double seconds) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.showSeconds = seconds;
}

void MobileAds::ScriptInspectorError(std::optional<MobileAdError> error) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.inspectorError = std::move(error);
}

void MobileAds::SetDelivery(Delivery delivery) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.delivery = delivery;
}

int MobileAds::initializeCalls() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.initializeCalls;
}

int MobileAds::loadRequests() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.loadRequests;
}

int MobileAds::bannerLoads() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.bannerLoads;
}

int MobileAds::personalizedRequests() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.sent[0];
}

int MobileAds::nonPersonalizedRequests() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.sent[1];
}

void MobileAds::Reset() {
    // Bumped before the state is cleared: answers queued under the old generation then fail their
    // check and cannot mark the fresh state as initialised.
    Gen().Bump();
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        s.initFrames = 2;
        s.initRequested = s.initialized = false;
        s.waiting.clear();
        s.fills.clear();
        s.nextFill = 0;
        s.showSeconds = 3.0;
        s.inspectorError.reset();
        s.delivery = Delivery::MainThread;
        s.initializeCalls = s.loadRequests = s.bannerLoads = 0;
        s.nonPersonalized = true;
        s.sent[0] = s.sent[1] = 0;
    }
    AppStateChanged().Clear();
    ProbeObject() = nullptr;
}

} // namespace sdk
