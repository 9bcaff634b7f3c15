// The first scene: the services object (ads, the main-thread dispatcher and the reminder object
// under it), analytics, the loading screen with its controller, and the first-run consent popup.
#include "engine/GameObject.h"
#include "engine/ui/SaveStatusBanner.h"
#include "engine/ui/Ui.h"
#include "game/services/AdsController.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/MainThreadDispatcher.h"
#include "game/services/Notification.h"
#include "game/services/PopupGDPR.h"
#include "game/services/SplashScene.h"
#include "scenes/Scenes.h"
#include "scenes/StorePreload.h"

namespace {
using namespace engine;

// Positions are given with the centre of the text box in mind and the text is centred in it. Text
// ignores raycasts, so a caption laid over a button leaves the press to the button.
Text* Label(const char* name, Transform* parent, std::string text, Vector2 at, Vector2 size, int fontSize,
            Vector4 color = Colors::white) {
    auto* t = Ui::Create<Text>(name, parent, at, size);
    t->SetText(std::move(text));
    t->SetFontSize(fontSize);
    t->SetAlignment(TextAnchor::MiddleCenter);
    t->SetColor(color);
    t->SetRaycastTarget(false);
    return t;
}

Button* LabelledButton(const char* name, Transform* parent, const char* text, Vector2 at) {
    Button* b = Ui::CreateButton(name, parent, at, {320, 100});
    // The caption box has the button's own size, so the two must be changed together.
    Label("Text", b->transform(), text, {0, 0}, {320, 100}, 40, Colors::black);
    return b;
}

// The services object; what hangs under it travels with it into the game scene.
AdsController* MakeServices() {
    GameObject* services = GameObject::Create("Services");
    auto* ads = services->AddComponent<AdsController>();
    GameObject::Create("MainThreadDispatcher", services->transform())->AddComponent<MainThreadDispatcher>();
    GameObject* reminders = GameObject::Create("Notification", services->transform());
    reminders->AddComponent<Notification>();
    // Switched off but still reachable, since the ads controller keeps the reference.
    reminders->SetActive(false);
    ads->objNotification = reminders;

    // A root object of its own, not a child of the services.
    GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();

    // Over every scene, while progress cannot reach the disk.
    GameObject* canvas = Ui::CreateCanvas("SaveStatusCanvas", RenderMode::ScreenSpaceOverlay, 200);
    DontDestroyOnLoad(canvas);
    auto* status = canvas->AddComponent<SaveStatusBanner>();
    auto* banner = Ui::Create<Image>("SaveStatus", canvas->transform(), {0, 300}, {1100, 64});
    banner->SetColor({0.55f, 0.10f, 0.10f, 0.92f});
    banner->SetRaycastTarget(false);
    Label("Text", banner->transform(), "Progress cannot be saved: the disk is full or read-only", {0, 0},
          {1060, 64}, 32);
    // The component sits on the canvas and only the banner is switched off, so hiding the warning
    // does not switch off the component that controls it.
    status->banner = banner->gameObject();
    banner->gameObject()->SetActive(false);
    return ads;
}

void BuildLoading(Scene&) {
    // The services come first because the popup and the loading screen are handed to the ads
    // controller at the end.
    AdsController* ads = MakeServices();

    // Loading screen, switched on when the ad stack starts.
    GameObject* canvas = Ui::CreateCanvas("LoadingCanvas");
    auto* screen = Ui::Create<Image>("LoadingScreen", canvas->transform());
    screen->rectTransform()->Stretch();
    screen->SetColor({0.10f, 0.16f, 0.22f, 1.0f});
    Label("Title", screen->transform(), "Pet Shop", {0, 120}, {1200, 160}, 96);
    Label("Loading", screen->transform(), "Loading...", {0, -60}, {800, 80}, 40);
    auto* track = Ui::Create<Image>("ProgressTrack", screen->transform(), {0, -160}, {900, 28});
    track->SetColor({0.2f, 0.25f, 0.3f, 1.0f});
    auto* fill = Ui::Create<Image>("ProgressFill", track->transform());
    // The fill covers the whole track and its fill amount, starting at 0, decides how much of it
    // is seen.
    fill->rectTransform()->Stretch();
    fill->SetColor({0.95f, 0.75f, 0.25f, 1.0f});
    fill->SetFillAmount(0.0f);
    screen->gameObject()->SetActive(false);

    auto* splash = GameObject::Create("SplashScene")->AddComponent<SplashScene>();
    splash->progressFill = fill;

    // First-run consent popup, over the loading screen.
    GameObject* popupCanvas = Ui::CreateCanvas("PopupGDPRCanvas", RenderMode::ScreenSpaceOverlay, 100);
    auto* panel = Ui::Create<Image>("PopupGDPR", popupCanvas->transform(), {0, 0}, {1100, 620});
    panel->SetColor({0.97f, 0.95f, 0.90f, 1.0f});
    Label("Title", panel->transform(), "Your privacy", {0, 210}, {1000, 90}, 56, Colors::black);
    Label("Body", panel->transform(),
          "We and our partners use data from this device to show ads and to learn how the game is played. "
          "Do you agree?",
          {0, 50}, {960, 200}, 34, Colors::black);
    // The buttons are 320 wide and centred at 190 and -190, which leaves 60 between them.
    Button* agree = LabelledButton("BtnAgree", panel->transform(), "Agree", {190, -180});
    Button* disagree = LabelledButton("BtnNoAgree", panel->transform(), "Disagree", {-190, -180});
    auto* popup = panel->gameObject()->AddComponent<PopupGDPR>();
    popup->btnAgree = agree;
    popup->btnNoAgree = disagree;
    panel->gameObject()->SetActive(false);

    // Both objects start hidden, so these references are what lets the ads controller show them.
    ads->popupGDPR = popup;
    ads->SplashObj = screen->gameObject();
}

} // namespace

namespace scenes {

void RegisterLoadingScene() { SceneManager::Register("Loading", BuildLoading); }

void BuildServices() {
    // Makes the services once: with a controller already there, a repeated call adds no second
    // set.
    if (AdsController::instance) return;
    MakeServices();
}

void StartDirectly(const std::string& scene) {
    // The first scene needs no wrapper, and an unknown name changes nothing: both return before
    // the preload.
    if (scene == FirstScene()) return;
    const SceneBuilder* found = SceneManager::FindBuilder(scene);
    if (!found) return;
    PreloadStore();
    // Replaces the scene's builder with one that makes the services first. `original` holds a copy
    // of the old builder, because `found` points at what is registered under this name and
    // registering replaces it; the wrapper must call the old builder, not itself.
    SceneManager::Register(scene, [original = *found](Scene& s) {
        BuildServices();
        original(s);
    });
}

} // namespace scenes
