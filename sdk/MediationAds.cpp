/*
 * Simulates an ad mediation service whose loads, shows and failures follow a script for each
 * format. Public calls lock one shared State, change it and schedule the outcome through Later;
 * the scheduled callbacks lock it again, and events are raised only once it is released, so
 * handlers can call back in. A full-screen ad goes from LoadAd to ready, is used up by ShowAd and
 * ends in FinishShow, while banners load and refresh by themselves. Loads asked for before
 * initialisation wait until it completes. On-screen objects hold no ad state and poll it instead.
 */
#include "sdk/MediationAds.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Ui.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

namespace sdk {
namespace {

constexpr int kFormats = 4;

// loadRequests counts calls to LoadAd, even those that start nothing, while sent counts loads that
// really start, banner refreshes included. The slot in sent is chosen by the consent in force when
// the load starts.
struct FormatState {
    MediationAdScript script;
    std::mt19937 rng{1};
    std::size_t nextFill = 0;
    int loadRequests = 0;
    int showRequests = 0;
    int sent[2] = {0, 0}; // non-personalised, personalised
};

// A load may start only when both flags are false. ShowAd clears ready, so each shown ad needs a
// new load.
struct UnitState {
    bool loading = false;
    bool ready = false;
};

struct BannerRecord {
    MediationAds::BannerState state;
    bool loading = false;
    std::uint64_t life = 0; // a destroyed and re-created banner ignores the old one's answers
};

// The id ties a scheduled end to the show it was made for; end is on the same real-time clock as
// Now().
struct Showing {
    bool active = false;
    std::uint64_t id = 0;
    MediationFormat format = MediationFormat::Interstitial;
    MediationAdInfo info;
    double end = 0;
};

struct State {
    std::mutex mutex;
    std::string key;
    bool initRequested = false;
    bool initialized = false;
    double initSeconds = 0.25;
    std::string countryCode = "US";
    bool hasUserConsent = false;
    Delivery delivery = Delivery::Worker;
    FormatState formats[kFormats];
    std::map<std::pair<int, std::string>, UnitState> units;
    // Units queued here are already marked as loading, so asking twice before initialisation
    // queues them once.
    std::vector<std::pair<MediationFormat, std::string>> waitingForInit;
    std::map<std::string, BannerRecord> banners;
    // This counter and nextShowId are not rewound by Reset, so a number handed out earlier is not
    // given to a new banner or show.
    std::uint64_t nextLife = 0;
    Showing showing;
    std::uint64_t nextShowId = 0;
    std::thread::id mainThread;
};

State& S() {
    static State s;
    return s;
}

Generation& Gen() {
    static Generation g;
    return g;
}

// The event lists live outside State, so raising them does not need the state mutex.
MediationFormatEvents& EventsOf(MediationFormat f) {
    static MediationFormatEvents events[kFormats];
    return events[int(f)];
}

Event<MediationSdkConfiguration>& InitEvent() {
    static Event<MediationSdkConfiguration> e;
    return e;
}

double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

// Until a thread has been recorded, any thread counts as the main one.
bool OnMainThread(const State& s) { return s.mainThread == std::thread::id() || s.mainThread == std::this_thread::get_id(); }


// Called with the state locked.
void Later(State& s, double seconds, std::function<void()> fn) {
    // A negative delay is treated as zero. The delivery is read when the work is scheduled, so
    // SetDelivery affects only what is scheduled after it.
    if (OnMainThread(s)) Pump::Install();
    Pump::PostWhenDue(Gen(), Now() + std::max(0.0, seconds), std::move(fn), s.delivery);
}

// Scripted fills are used up first, one per load, and only then does the probability decide. With
// fills {false, true} and a probability of 0.25, the first load fails, the second fills, and the
// third fills only if its draw is below 0.25. Probabilities of 1 and 0 draw no random number.
bool DrawFill(FormatState& f) {
    if (f.nextFill < f.script.fills.size()) return f.script.fills[f.nextFill++];
    if (f.script.fillProbability >= 1.0) return true;
    if (f.script.fillProbability <= 0.0) return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(f.rng) < f.script.fillProbability;
}

MediationAdInfo InfoFor(const State& s, MediationFormat format, const std::string& unit, const std::string& placement) {
    const MediationAdScript& script = s.formats[int(format)].script;
    return MediationAdInfo{unit, MediationFormatName(format), script.networkName, placement, script.revenue};
}

// The caller holds the state lock. The outcome is drawn here, when the request starts, so a Script
// call made before the answer does not change it. An empty unit id fails without using up a
// scripted fill, because the && stops before DrawFill.
void StartLoadLocked(State& s, MediationFormat format, const std::string& unit) {
    FormatState& f = s.formats[int(format)];
    ++f.sent[s.hasUserConsent ? 1 : 0];
    s.units[{int(format), unit}].loading = true;
    const bool fill = !unit.empty() && DrawFill(f);
    const MediationErrorInfo error{unit.empty() ? MediationErrorCode::AdLoadFailed : f.script.failureCode,
                                   unit.empty() ? "no ad unit id" : "no ad to show"};
    const MediationAdInfo info = InfoFor(s, format, unit, "");
    Later(s, f.script.loadSeconds, [format, unit, fill, error, info] {
        {
            // The inner scope releases the mutex before the event is raised: a handler may call
            // LoadAd for the same unit, which locks it again and needs loading to be false
            // already.
            State& st = S();
            std::lock_guard lock(st.mutex);
            UnitState& u = st.units[{int(format), unit}];
            u.loading = false;
            u.ready = fill;
        }
        if (fill)
            EventsOf(format).OnAdLoadedEvent.Raise(unit, info);
        else
            EventsOf(format).OnAdLoadFailedEvent.Raise(unit, error);
    });
}

void StartBannerLoadLocked(State& s, const std::string& unit, std::uint64_t life);

// Settles one banner load and plans the next. The life check drops answers for a banner that was
// destroyed, or destroyed and created again under the same unit id.
void FinishBannerLoad(const std::string& unit, std::uint64_t life, bool fill, MediationErrorInfo error) {
    bool paid = false;
    MediationAdInfo info;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        auto it = s.banners.find(unit);
        if (it == s.banners.end() || it->second.life != life) return;
        BannerRecord& b = it->second;
        b.loading = false;
        ++b.state.loads;
        // A failed refresh leaves loaded untouched, so a banner that was filled once stays on
        // screen.
        if (fill) b.state.loaded = true;
        // Revenue is reported only for a filled banner that is visible at this moment; a hidden
        // one still loads and refreshes.
        paid = fill && b.state.visible;
        info = InfoFor(s, MediationFormat::Banner, unit, b.state.placement);
        const double refresh = s.formats[int(MediationFormat::Banner)].script.bannerRefreshSeconds;
        // The refresh is planned after failures too, so a banner without a fill keeps trying. A
        // refresh time of zero or less ends the cycle after this load.
        if (refresh > 0)
            Later(s, refresh, [unit, life] {
                State& st = S();
                std::lock_guard l(st.mutex);
                auto bit = st.banners.find(unit);
                // The banner may have changed while the refresh waited, so it must still exist,
                // have the same life and not be loading already.
                if (bit != st.banners.end() && bit->second.life == life && !bit->second.loading)
                    StartBannerLoadLocked(st, unit, life);
            });
    }
    MediationFormatEvents& ev = EventsOf(MediationFormat::Banner);
    if (fill) {
        ev.OnAdLoadedEvent.Raise(unit, info);
        if (paid) ev.OnAdRevenuePaidEvent.Raise(unit, info);
    } else {
        ev.OnAdLoadFailedEvent.Raise(unit, error);
    }
}

// The caller holds the lock and has a record for this unit; the life travels with the request so
// that FinishBannerLoad can recognise its banner.
void StartBannerLoadLocked(State& s, const std::string& unit, std::uint64_t life) {
    FormatState& f = s.formats[int(MediationFormat::Banner)];
    ++f.sent[s.hasUserConsent ? 1 : 0];
    s.banners[unit].loading = true;
    const bool fill = !unit.empty() && DrawFill(f);
    const MediationErrorInfo error{f.script.failureCode, "no banner to show"};
    Later(s, f.script.loadSeconds, [unit, life, fill, error] { FinishBannerLoad(unit, life, fill, error); });
}

// Ends a show exactly once, although both the timer and the close button can lead here. If an ad
// of 5 seconds is closed after 2, the close ends it, and the timer at 5 finds no active show with
// that id and returns.
void FinishShow(std::uint64_t id, bool viewerClosed) {
    Showing ended;
    RewardTiming timing = RewardTiming::RewardThenClose;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        if (!s.showing.active || s.showing.id != id) return;
        // The copy keeps the ad's details valid for the events below, even if a handler starts
        // another show.
        ended = s.showing;
        s.showing.active = false;
        timing = s.formats[int(ended.format)].script.rewardTiming;
    }
    MediationFormatEvents& ev = EventsOf(ended.format);
    const std::string& unit = ended.info.adUnitIdentifier;
    const MediationReward reward{"coins", 1};
    // A reward needs a rewarded ad that ran its full time under a script that grants one; closing
    // early gives only the hidden event. The script also sets whether the reward comes before or
    // after the hidden event, so listeners can meet both orders.
    if (ended.format != MediationFormat::Rewarded || viewerClosed || timing == RewardTiming::CloseWithoutReward) {
        ev.OnAdHiddenEvent.Raise(unit, ended.info);
    } else if (timing == RewardTiming::RewardThenClose) {
        ev.OnAdReceivedRewardEvent.Raise(unit, reward, ended.info);
        ev.OnAdHiddenEvent.Raise(unit, ended.info);
    } else {
        ev.OnAdHiddenEvent.Raise(unit, ended.info);
        ev.OnAdReceivedRewardEvent.Raise(unit, reward, ended.info);
    }
}

bool IsShowingId(std::uint64_t id) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.showing.active && s.showing.id == id;
}

// --- what a window shows; built only on the main thread, only when the game has a canvas ---

bool GameHasCanvas() { return !engine::Canvas::RootCanvasesInDrawOrder().empty(); }

struct MediationAdOverlay : engine::Component {
    ENGINE_COMPONENT(MediationAdOverlay)
    std::uint64_t showId = 0;
    std::string title; // the placement, else the kind of ad
    engine::Ref<engine::Text> label;

    void Update() override {
        if (!IsShowingId(showId)) {
            engine::Destroy(gameObject());
            return;
        }
        if (label)
            label->SetText(engine::Str("Ad: ", title, "\n", int(std::ceil(MediationAds::ShowRemainingSeconds())), " s"));
    }
};

void BuildOverlay(std::uint64_t showId, MediationFormat format, const std::string& placement) {
    using namespace engine;
    GameObject* root = Ui::CreateCanvas("MediationAdOverlay", RenderMode::ScreenSpaceOverlay, 1000);
    DontDestroyOnLoad(root);
    auto* panel = Ui::Create<Image>("Panel", root->transform());
    panel->rectTransform()->Stretch();
    panel->SetColor({0.05f, 0.05f, 0.08f, 0.92f});
    auto* label = Ui::Create<Text>("Label", panel->transform(), {0, 120}, {1400, 300});
    label->SetFontSize(56);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetColor(Colors::white);
    Button* close = Ui::CreateButton("Close", panel->transform(), {0, -220}, {260, 96});
    auto* closeText = Ui::Create<Text>("Text", close->transform(), {0, 0}, {260, 96});
    closeText->SetText("Close");
    closeText->SetFontSize(40);
    closeText->SetAlignment(TextAnchor::MiddleCenter);
    closeText->SetColor(Colors::black);
    // The text is no raycast target, which leaves presses to the button beneath it.
    closeText->SetRaycastTarget(false);
    close->onClick().AddListener([] { MediationAds::CloseShowingAd(); });
    auto* view = root->AddComponent<MediationAdOverlay>();
    view->showId = showId;
    view->title = !placement.empty() ? placement : format == MediationFormat::AppOpen ? "app open" : MediationFormatName(format);
    view->label = label;
    // Fills in the label at once instead of leaving it blank until the first regular update.
    view->Update();
}

// Follows the banner's state by polling. It sits on the root and switches only the child bar, so
// hiding the bar does not deactivate the object that must show it again.
struct MediationBannerBar : engine::Component {
    ENGINE_COMPONENT(MediationBannerBar)
    std::string unit;
    engine::Ref<engine::GameObject> bar;

    void Update() override {
        const MediationAds::BannerState b = MediationAds::Banner(unit);
        if (!b.created) {
            engine::Destroy(gameObject());
            return;
        }
        const bool show = b.visible && b.loaded;
        if (bar && bar->activeSelf() != show) bar->SetActive(show);
    }
};

engine::Ref<engine::GameObject>& BannerBarObject() {
    static engine::Ref<engine::GameObject> r;
    return r;
}

void BuildBannerBar(const std::string& unit, const std::string& placement) {
    using namespace engine;
    // Only one bar exists at a time: while it lives, further calls return here and it keeps its
    // first unit and placement text.
    if (BannerBarObject()) return;
    GameObject* root = Ui::CreateCanvas("MediationBanner", RenderMode::ScreenSpaceOverlay, 900);
    DontDestroyOnLoad(root);
    auto* bar = Ui::Create<Image>("Bar", root->transform());
    RectTransform* rt = bar->rectTransform();
    // Anchors and pivot share the bottom centre, so position zero rests the bar on the lower edge
    // of the screen.
    rt->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    rt->SetPivot({0.5f, 0.0f});
    rt->SetAnchoredPosition({0, 0});
    rt->SetSizeDelta(kBannerBarSize);
    bar->SetColor({0.15f, 0.15f, 0.2f, 1.0f});
    auto* text = Ui::Create<Text>("Text", bar->transform(), {0, 0}, kBannerBarSize);
    text->SetText(Str("Ad: ", placement.empty() ? "banner" : placement));
    text->SetFontSize(36);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(Colors::white);
    auto* view = root->AddComponent<MediationBannerBar>();
    view->unit = unit;
    view->bar = bar->gameObject();
    // Starts hidden; the component shows it once the banner is both visible and loaded.
    bar->gameObject()->SetActive(false);
    BannerBarObject() = root;
}

} // namespace

const char* MediationFormatName(MediationFormat format) {
    switch (format) {
    case MediationFormat::AppOpen: return "APPOPEN";
    case MediationFormat::Interstitial: return "INTER";
    case MediationFormat::Rewarded: return "REWARDED";
    case MediationFormat::Banner: return "BANNER";
    }
    return "UNKNOWN";
}

const char* MediationErrorCodeName(MediationErrorCode code) {
    switch (code) {
    case MediationErrorCode::Unspecified: return "Unspecified";
    case MediationErrorCode::NoFill: return "NoFill";
    case MediationErrorCode::AdLoadFailed: return "AdLoadFailed";
    case MediationErrorCode::NoNetwork: return "NoNetwork";
    case MediationErrorCode::FullscreenAdAlreadyShowing: return "FullscreenAdAlreadyShowing";
    case MediationErrorCode::FullscreenAdNotReady: return "FullscreenAdNotReady";
    case MediationErrorCode::SdkNotInitialized: return "SdkNotInitialized";
    }
    return "Unspecified";
}

// The calling thread is recorded as the main thread, so this must be called from there: the thread
// decides whether overlays are built.
void MediationAds::SetSdkKey(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.mainThread = std::this_thread::get_id();
    s.key = key;
}

std::string MediationAds::sdkKey() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.key;
}

void MediationAds::InitializeSdk() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Keeps a thread that SetSdkKey or Reset has already recorded.
    if (s.mainThread == std::thread::id()) s.mainThread = std::this_thread::get_id();
    if (s.initRequested) return;
    s.initRequested = true;
    if (s.key.empty()) engine::Log::Warning("mediation: initialising without an SDK key");
    Later(s, s.initSeconds, [] {
        MediationSdkConfiguration config;
        {
            State& st = S();
            std::lock_guard l(st.mutex);
            st.initialized = true;
            config.countryCode = st.countryCode;
            // Starts everything that was held back: the queued full-screen loads, then the banners
            // created so far. Each banner's key is already in the map, so starting its load
            // inserts nothing while the loop walks it.
            for (auto& [format, unit] : st.waitingForInit) StartLoadLocked(st, format, unit);
            st.waitingForInit.clear();
            for (auto& [unit, b] : st.banners)
                if (!b.loading) StartBannerLoadLocked(st, unit, b.life);
        }
        InitEvent().Raise(config);
    });
}

bool MediationAds::IsInitialized() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.initialized;
}

MediationSdkConfiguration MediationAds::GetSdkConfiguration() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The country code stays empty until initialisation has completed.
    return {s.initialized ? s.countryCode : std::string()};
}

Event<MediationSdkConfiguration>& MediationAds::OnSdkInitializedEvent() { return InitEvent(); }

MediationFormatEvents& MediationAds::Events(MediationFormat format) { return EventsOf(format); }

// Affects only loads started from now on; one already under way stays counted under the earlier
// consent.
void MediationAds::SetHasUserConsent(bool hasConsent) {
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        if (s.hasUserConsent == hasConsent) return;
        s.hasUserConsent = hasConsent;
    }
    engine::Log::Info(hasConsent ? "mediation: user consent given; ads may be personalised"
                                 : "mediation: no user consent; ads are non-personalised");
}

bool MediationAds::hasUserConsent() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.hasUserConsent;
}

void MediationAds::LoadAd(MediationFormat format, const std::string& adUnitId) {
    if (format == MediationFormat::Banner) return; // banners load by themselves
    State& s = S();
    std::lock_guard lock(s.mutex);
    ++s.formats[int(format)].loadRequests;
    UnitState& u = s.units[{int(format), adUnitId}];
    // A unit that is loading or ready gets no second load and no extra event; the caller hears
    // only from the load already under way.
    if (u.loading || u.ready) return;
    if (!s.initialized) {
        u.loading = true;
        s.waitingForInit.emplace_back(format, adUnitId);
        return;
    }
    StartLoadLocked(s, format, adUnitId);
}

bool MediationAds::IsAdReady(MediationFormat format, const std::string& adUnitId) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.initialized) return false;
    auto it = s.units.find({int(format), adUnitId});
    return it != s.units.end() && it->second.ready;
}

// The order of the checks decides what a failure costs. An ad refused because another is on screen
// stays ready, while one whose display fails by script is used up and must be loaded again.
// Failures are also scheduled, so no handler runs inside this call.
void MediationAds::ShowAd(MediationFormat format, const std::string& adUnitId, const std::string& placement,
                          const std::string&) {
    if (format == MediationFormat::Banner) return;
    State& s = S();
    std::unique_lock lock(s.mutex);
    FormatState& f = s.formats[int(format)];
    ++f.showRequests;
    const MediationAdInfo info = InfoFor(s, format, adUnitId, placement);
    UnitState& u = s.units[{int(format), adUnitId}];
    auto failDisplay = [&](MediationErrorCode code, const char* message) {
        const MediationErrorInfo error{code, message};
        Later(s, 0, [format, adUnitId, error, info] {
            EventsOf(format).OnAdDisplayFailedEvent.Raise(adUnitId, error, info);
        });
    };
    if (!s.initialized || !u.ready) return failDisplay(MediationErrorCode::FullscreenAdNotReady, "ad not ready");
    if (s.showing.active)
        return failDisplay(MediationErrorCode::FullscreenAdAlreadyShowing, "another ad is on screen");
    u.ready = false;
    if (f.script.displayFails) return failDisplay(MediationErrorCode::Unspecified, "the ad could not be displayed");

    const std::uint64_t id = ++s.nextShowId;
    // The show counts as active from here, before the displayed event arrives, so a second ShowAd
    // in between is refused.
    s.showing = Showing{true, id, format, info, Now() + f.script.showSeconds};
    Later(s, 0, [format, adUnitId, info] {
        EventsOf(format).OnAdDisplayedEvent.Raise(adUnitId, info);
        EventsOf(format).OnAdRevenuePaidEvent.Raise(adUnitId, info);
    });
    Later(s, f.script.showSeconds, [id] { FinishShow(id, false); });
    const bool buildOverlay = OnMainThread(s);
    // BuildOverlay runs the overlay's Update, which locks this same mutex through IsShowingId. The
    // mutex is not recursive, so building before the unlock would deadlock.
    lock.unlock();
    if (buildOverlay && GameHasCanvas()) BuildOverlay(id, format, placement);
}

void MediationAds::CloseShowingAd() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.showing.active) return;
    // Scheduled rather than called directly, because FinishShow takes the lock held here.
    // Capturing the id keeps a late close from ending a newer ad.
    const std::uint64_t id = s.showing.id;
    Later(s, 0, [id] { FinishShow(id, true); });
}

void MediationAds::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    BannerRecord& b = s.banners[adUnitId];
    // Creating an existing banner again changes nothing, not even its position. A new one gets a
    // fresh life and, before initialisation, waits for InitializeSdk's callback to load it.
    if (b.state.created) return;
    b = BannerRecord{};
    b.state.created = true;
    b.state.visible = true; // as the SDK does: shown from creation until hidden
    b.state.position = position;
    b.life = ++s.nextLife;
    if (s.initialized) StartBannerLoadLocked(s, adUnitId, b.life);
}

void MediationAds::SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Like the placement and the background colour, a parameter for a banner that does not exist
    // is dropped, so CreateBanner must come first.
    auto it = s.banners.find(adUnitId);
    if (it != s.banners.end()) it->second.state.extras[key] = value;
}

void MediationAds::SetBannerPlacement(const std::string& adUnitId, const std::string& placement) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.banners.find(adUnitId);
    if (it != s.banners.end()) it->second.state.placement = placement;
}

void MediationAds::SetBannerBackgroundColor(const std::string& adUnitId, engine::Vector4 color) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.banners.find(adUnitId);
    if (it != s.banners.end()) it->second.state.background = color;
}

// Marks the banner visible from any thread, but builds the bar only on the main thread and when
// the game has a canvas. CreateBanner alone sets the flag without building a bar.
void MediationAds::ShowBanner(const std::string& adUnitId) {
    std::string placement;
    bool build = false;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        auto it = s.banners.find(adUnitId);
        if (it == s.banners.end() || !it->second.state.created) return;
        it->second.state.visible = true;
        placement = it->second.state.placement;
        build = OnMainThread(s);
    }
    if (build && GameHasCanvas()) BuildBannerBar(adUnitId, placement);
}

void MediationAds::HideBanner(const std::string& adUnitId) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.banners.find(adUnitId);
    if (it != s.banners.end()) it->second.state.visible = false;
}

void MediationAds::DestroyBanner(const std::string& adUnitId) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Erasing the record is enough: pending loads and refreshes no longer find it, and the bar
    // removes itself at its next update.
    s.banners.erase(adUnitId);
}

MediationAds::BannerState MediationAds::Banner(const std::string& adUnitId) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.banners.find(adUnitId);
    return it == s.banners.end() ? BannerState{} : it->second.state;
}

bool MediationAds::IsShowing() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.showing.active;
}

MediationFormat MediationAds::ShowingFormat() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Meaningful only while IsShowing is true; after a show ends, the last format remains here.
    return s.showing.format;
}

std::string MediationAds::ShowingPlacement() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.showing.active ? s.showing.info.placement : std::string();
}

double MediationAds::ShowRemainingSeconds() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The clamp covers the gap between the planned end and the moment FinishShow runs.
    return s.showing.active ? std::max(0.0, s.showing.end - Now()) : 0.0;
}

void MediationAds::Script(MediationFormat format, MediationAdScript script) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    FormatState& f = s.formats[int(format)];
    // Reseeding and rewinding make the same script replay the same outcomes; the request counters
    // carry on.
    f.rng.seed(script.seed);
    f.nextFill = 0;
    f.script = std::move(script);
}

void MediationAds::ScriptInitialization(double seconds, std::string countryCode) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The delay is read when InitializeSdk is called, so it must be set before that; the country
    // code is read only when initialisation completes.
    s.initSeconds = seconds;
    s.countryCode = std::move(countryCode);
}

void MediationAds::SetDelivery(Delivery delivery) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.delivery = delivery;
}

int MediationAds::LoadRequests(MediationFormat format) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.formats[int(format)].loadRequests;
}

int MediationAds::ShowRequests(MediationFormat format) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.formats[int(format)].showRequests;
}

int MediationAds::SentRequests(MediationFormat format, bool personalized) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.formats[int(format)].sent[personalized ? 1 : 0];
}

void MediationAds::Reset() {
    Gen().Bump();
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        s.key.clear();
        s.initRequested = s.initialized = false;
        s.initSeconds = 0.25;
        s.countryCode = "US";
        s.hasUserConsent = false;
        s.delivery = Delivery::Worker;
        for (FormatState& f : s.formats) f = FormatState{};
        s.units.clear();
        s.waitingForInit.clear();
        s.banners.clear();
        s.showing = Showing{};
        // The thread that resets becomes the main thread for what follows.
        s.mainThread = std::this_thread::get_id();
    }
    // Handlers are removed after the state lock is released, since each event list has its own
    // mutex. Subscribers must subscribe again after a reset.
    InitEvent().Clear();
    for (int i = 0; i < kFormats; ++i) {
        MediationFormatEvents& e = EventsOf(MediationFormat(i));
        e.OnAdLoadedEvent.Clear();
        e.OnAdLoadFailedEvent.Clear();
        e.OnAdDisplayedEvent.Clear();
        e.OnAdDisplayFailedEvent.Clear();
        e.OnAdHiddenEvent.Clear();
        e.OnAdReceivedRewardEvent.Clear();
        e.OnAdRevenuePaidEvent.Clear();
    }
}

} // namespace sdk
