// Two views. First the gallery: every figure read from its model file, on a wall case of its
// own, each playing its states in turn. Its Shop button turns to a shop floor that uses everything
// the renderer draws: lit and textured primitives, an outline, emission, glass, the sky at a
// chosen hour, price tags and a speech bubble on world canvases, and a HUD with every widget.
// It is also the renderer's load test: at least 300 mesh renderers and 200 UI graphics.
#include "engine/Animator.h"
#include "engine/Billboard.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/model/Model.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Ui.h"
#include "scenes/SceneKit.h"
#include "sdk/MediationAds.h"
#include "scenes/Scenes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
using namespace engine;
using scenes::kit::Hex;
using scenes::kit::Label;
using scenes::kit::Panel;
using scenes::kit::Place;
using scenes::kit::WorldCanvas;
namespace kit = scenes::kit;

// Counts what the local Mesh helper makes. The gallery figures come from Model::Instantiate and
// are not included, so the real number of renderers is higher.
constexpr int kRenderers = 300;

// --- sprites made in code ---------------------------------------------------------------------

void RegisterSprites() {
    {
        // Warm floor tiles with darker grout, 8 x 8 tiles.
        kit::Painter c(512, 512);
        // A tile is 32 pixels, so 512 pixels hold 16 a side. The two shades alternate, which makes
        // the pattern repeat every two tiles, 8 times across.
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) {
                int tx = x / 32, ty = y / 32;
                // Only the low edge of each tile carries grout. Where the texture repeats, its far
                // edge meets the next copy's grout, so the line stays 2 pixels wide.
                bool grout = x % 32 < 2 || y % 32 < 2;
                float shade = ((tx + ty) % 2 == 0) ? 0.80f : 0.70f;
                // A small hash of the position gives a grain of 0 to 0.04 that is the same on
                // every run. The casts matter: the products pass the range of int, and unsigned
                // ones wrap in a defined way. For x = 1, y = 0 the low byte is 93, which gives
                // about 0.015.
                float n = float(((unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u)) & 255u) / 255.0f * 0.04f;
                Vector4 col = grout ? Vector4(0.55f, 0.50f, 0.45f, 1)
                                    : Vector4(0.96f * shade + n, 0.88f * shade + n, 0.76f * shade + n, 1);
                c.Blend(x, y, col, 1.0f);
            }
        Sprites::Register(c.Make("RenderDemoFloor"));
    }
    {
        // Cardboard with a tape band.
        kit::Painter c(128, 128);
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) {
                // The remainder runs from 0 to 16, so this adds at most 16 / 17 * 0.05, about
                // 0.047, in slanting streaks like paper fibre.
                float n = float((x * 7 + y * 13) % 17) / 17.0f * 0.05f;
                // Covers x = 53 to 75, a band 23 pixels wide running along y.
                bool tape = std::abs(x - 64) < 12;
                Vector4 col = tape ? Vector4(0.86f, 0.78f, 0.56f, 1) : Vector4(0.74f + n, 0.56f + n, 0.36f + n, 1);
                // Darkens a frame 3 pixels wide on each side (0 to 2 and 125 to 127), so stacked
                // crates stay apart to the eye. Alpha is multiplied by 1 and does not change.
                if (x < 3 || y < 3 || x > 124 || y > 124) col *= Vector4(0.8f, 0.8f, 0.8f, 1);
                c.Blend(x, y, col, 1.0f);
            }
        Sprites::Register(c.Make("RenderDemoCrate"));
    }
    {
        kit::Painter c(128, 128); // a paw print
        // White, so that each user can tint it: the sign over the cage and the dots of the summary
        // cards give it their own colours.
        Vector4 ink(1, 1, 1, 1);
        c.Disc(64, 80, 30, ink);
        c.Disc(30, 44, 14, ink);
        c.Disc(52, 28, 14, ink);
        c.Disc(78, 28, 14, ink);
        c.Disc(99, 44, 14, ink);
        Sprites::Register(c.Make("RenderDemoPaw"));
    }
    {
        kit::Painter c(96, 96); // a gold coin
        // Painted from back to front. The face, 38 in radius over this 44 disc, leaves a rim of 6,
        // and the bar on top takes the rim's colour again.
        c.Disc(48, 48, 44, Vector4(0.80f, 0.55f, 0.10f, 1));
        c.Disc(48, 48, 38, Vector4(1.0f, 0.80f, 0.22f, 1));
        c.Disc(40, 38, 12, Vector4(1.0f, 0.93f, 0.60f, 0.8f));
        c.RoundRect(44, 24, 52, 72, 3, Vector4(0.80f, 0.55f, 0.10f, 1));
        Sprites::Register(c.Make("RenderDemoCoin"));
    }
    {
        kit::Painter c(192, 64); // a pill for buttons
        // A radius of 30 on a height of 62 rounds the ends almost to half circles. White again,
        // since buttons and name plates are tinted.
        c.RoundRect(1, 1, 191, 63, 30, Vector4(1, 1, 1, 1));
        Sprites::Register(c.Make("RenderDemoPill"));
    }
    {
        kit::Painter c(64, 64); // the slider's knob
        // A larger translucent disc goes down first as the shadow; the white face is smaller and
        // shifted by 2, so the shadow shows more on one side.
        c.Disc(32, 32, 30, Vector4(0.2f, 0.2f, 0.25f, 0.35f));
        c.Disc(32, 30, 27, Vector4(1, 1, 1, 1));
        Sprites::Register(c.Make("RenderDemoKnob"));
    }
}

// --- 3D helpers -------------------------------------------------------------------------------

int meshCount = 0;

MeshRenderer* Mesh(const std::string& name, PrimitiveMesh mesh, Vector3 position, Vector3 size, Vector4 color,
                   Transform* parent = nullptr) {
    // BuildWorld's lamp loop relies on this count, so primitives for this scene should be made
    // here and not through kit::Mesh directly.
    ++meshCount;
    return kit::Mesh(name, mesh, position, size, color, parent);
}

// --- scripts ----------------------------------------------------------------------------------

struct DemoSpin : Component {
    ENGINE_COMPONENT(DemoSpin)
    float degreesPerSecond = 40.0f;
    // Flipped by the HUD's Spin button; the object keeps the angle it had when stopped.
    bool spinning = true;
    void Update() override {
        // Scaled by the frame's time, so the speed does not depend on the frame rate, and taken
        // about the world's upright axis whatever the object's own tilt.
        if (spinning) transform()->Rotate({0, degreesPerSecond * Time::deltaTime(), 0}, Space::World);
    }
};

// Swings an object up and down around the place it had at Start. Set the position before then:
// Update writes it anew each frame, so a later move from outside would be lost.
struct DemoBob : Component {
    ENGINE_COMPONENT(DemoBob)
    float height = 0.08f, speed = 2.0f, phase = 0.0f;
    Vector3 base{0.0f};
    void Start() override { base = transform()->localPosition(); }
    void Update() override {
        // Measured from the stored base and not from the current position, so the offsets cannot
        // add up to a drift.
        transform()->SetLocalPosition(base + Vector3(0, height * std::sin(Time::time() * speed + phase), 0));
    }
};

// Walks a figure through its animator's states, one every few seconds, and names the one playing
// on its label. The wave's event makes the label light up.
struct DemoStateCycle : Component, AnimationEventReceiver {
    ENGINE_COMPONENT(DemoStateCycle)
    std::string title;
    Ref<Text> label;
    int state = 0; // the first one played
    float every = 3.0f;
    // `next` is the moment of the coming change on the Time::time() clock; `flash` is the number
    // of seconds the label stays lit.
    float next = 0.0f, flash = 0.0f;

    void Start() override {
        next = Time::time() + every;
        if (auto* a = GetComponent<Animator>(); a && a->controller() && !a->controller()->states.empty()) {
            // BuildGallery stores the figure's index here, which may exceed the number of states.
            // Figure 10 with 4 states starts at 10 % 4 = 2. The check for an empty list above also
            // keeps the remainder from dividing by zero.
            state %= int(a->controller()->states.size());
            a->Play(a->controller()->states[std::size_t(state)].name);
        }
        Show();
    }
    void Update() override {
        // Counts down to zero and stops there, so the colour below returns to normal by itself.
        flash = std::max(0.0f, flash - Time::deltaTime());
        if (label) label->SetColor(flash > 0.0f ? Hex(0xFFD166) : Hex(0x22303C));
        auto* a = GetComponent<Animator>();
        if (!a || !a->controller() || a->controller()->states.empty() || Time::time() < next) return;
        // Adding to the old moment instead of the current time keeps an even beat, with no frame's
        // delay carried over. After a long stall the figure steps through one state per frame
        // until it has caught up.
        next += every;
        state = (state + 1) % int(a->controller()->states.size());
        // Blends over 0.3 s, far shorter than the 3 s or more a state lasts, so one blend ends
        // before the next begins.
        a->CrossFadeInFixedTime(a->controller()->states[std::size_t(state)].name, 0.3f);
        Show();
    }
    void Show() {
        auto* a = GetComponent<Animator>();
        // This string hides the member of the same name: inside Show, `state` is the playing
        // state's name and not the index. Without an animator the second line of the plate stays
        // empty.
        const std::string state = a ? a->GetCurrentStateName() : std::string();
        if (label) label->SetText(Str("<b>", title, "</b>\n<size=10>", state, "</size>"));
    }
    // Only EventWave is handled. It starts 0.6 s of highlight, which Update counts down; any other
    // event changes nothing and gives false.
    bool OnAnimationEvent(std::string_view e) override {
        if (e != "EventWave") return false;
        flash = 0.6f;
        return true;
    }
};

// Puts the sun where the hour says and keeps the HUD's clock, bars and toast moving.
struct DemoDirector : Component {
    ENGINE_COMPONENT(DemoDirector)
    Ref<Light> sun;
    Ref<Text> clock;
    Ref<Text> sliderValue;
    Ref<Image> energy;
    Ref<Text> energyText;
    Ref<Image> cooldown;
    Ref<CanvasGroup> toast;
    // The Night button goes through this slider instead of setting the hour itself, so handle,
    // caption and sun cannot disagree.
    Ref<Slider> timeSlider;
    std::vector<Ref<MeshRenderer>> outlineCycle;
    // Index into outlineCycle of the one mesh whose outline is on. ToggleOutline switches off only
    // this entry, so the index and the flag have to change together.
    int outlined = 0;
    // The two views: the figure gallery (first) and the shop floor with its panels.
    Ref<Transform> camera;
    // An eye and a target for each view. BuildWorld and BuildGallery fill them in, and that has to
    // happen before ShowGallery first moves the camera.
    Vector3 shopAt{0.0f}, shopLooksAt{0.0f, 0.0f, 1.0f}, galleryAt{0.0f}, galleryLooksAt{0.0f, 0.0f, 1.0f};
    std::vector<Ref<GameObject>> shopPanels; // would cover the gallery
    Ref<Text> viewLabel;
    bool gallery = true;

    // Turns an hour into the light's direction, colour and strength. It is a pure function of its
    // arguments, so any hour can follow any other.
    static void PlaceSun(Light& light, float hours) {
        // The angle around the sky: 0 at noon, a quarter turn to one side at 6 and to the other at
        // 18.
        float a = (hours - 12.0f) / 12.0f * Mathf::PI;
        // The height over the horizon in radians: 0 at 6 and 18, 62 degrees at noon, below zero at
        // night. At 15.5 it is sin(142.5 degrees) * 62, about 38 degrees.
        float e = std::sin((hours - 6.0f) / 12.0f * Mathf::PI) * 62.0f * Mathf::Deg2Rad;
        // Already of length one. At 6 it points along -x and at 18 along +x; at noon it leans to
        // -z, the side the shop camera looks from, so the fronts of the shelves are lit.
        Vector3 toSun(std::sin(a) * std::cos(e), std::sin(e), -std::cos(a) * std::cos(e));
        float elevation = e * Mathf::Rad2Deg;
        if (elevation > 0.0f) {
            // Full warmth at the horizon, fading to none at 35 degrees and above. The starting
            // hour of 15.5 is just past that and gets the neutral colour.
            float warm = Mathf::Clamp01(1.0f - elevation / 35.0f);
            light.SetColor(glm::mix(Vector4(1.0f, 0.97f, 0.90f, 1), Vector4(1.0f, 0.70f, 0.45f, 1), warm));
            // Strength grows over the first 10 degrees and then holds: 5 degrees give 0.475, and
            // from 10 on it is 0.95.
            light.SetIntensity(Mathf::Clamp01(elevation / 10.0f) * 0.95f);
        } else {
            // Moonlight from high up, so the night is dark but readable.
            toSun = Normalized(Vector3(-0.3f, 0.8f, -0.5f));
            light.SetColor(Vector4(0.55f, 0.65f, 1.0f, 1));
            light.SetIntensity(0.22f);
        }
        // Negated because the light shines along its forward axis, from the sun toward the scene.
        light.transform()->SetRotation(Quat::LookRotation(-toSun));
    }

    // Sky, sun and caption are changed together here. The slider's listener calls it, so a new way
    // to set the time should move the slider and not write to RenderSettings.
    void SetHour(float h) {
        RenderSettings::SetTimeOfDay(h);
        if (Light* l = sun.Get()) PlaceSun(*l, h);
        if (sliderValue) sliderValue->SetText(FormatFixed(h, 1) + " h");
    }

    void ShowGallery(bool on) {
        gallery = on;
        if (Transform* t = camera.Get()) {
            // The position goes first, since LookAt works out the rotation from where the camera
            // stands.
            t->SetPosition(on ? galleryAt : shopAt);
            t->LookAt(on ? galleryLooksAt : shopLooksAt);
        }
        for (auto& panel : shopPanels)
            if (GameObject* go = panel.Get()) go->SetActive(!on);
        // The button names the view a press leads to, not the one on screen.
        if (viewLabel) viewLabel->SetText(on ? "Shop" : "Figures");
    }

    // Moves the outline one mesh on and wraps at the end: with the five showcase meshes and a
    // start at 1 it goes 2, 3, 4, 0. The early return also keeps the remainder from dividing by
    // zero.
    void ToggleOutline() {
        if (outlineCycle.empty()) return;
        if (auto* r = outlineCycle[std::size_t(outlined)].Get()) r->outline = false;
        outlined = (outlined + 1) % int(outlineCycle.size());
        if (auto* r = outlineCycle[std::size_t(outlined)].Get()) r->outline = true;
    }

    void Update() override {
        float t = Time::time();
        float h = RenderSettings::timeOfDay();
        // Both parts are cut down and not rounded, so 15.5 reads 15:30 and the minutes never show
        // 60.
        int hh = int(h), mm = int((h - float(hh)) * 60.0f);
        if (clock)
            clock->SetText(
                Str("<b>Day 3</b>  <color=#FFE9A8>", hh < 10 ? "0" : "", hh, ":", mm < 10 ? "0" : "", mm, "</color>"));
        // Swings between 0.20 and 0.90 about every 9 s. Bar and text use the same value, so they
        // agree.
        float e = 0.55f + 0.35f * std::sin(t * 0.7f);
        if (energy) energy->SetFillAmount(e);
        if (energyText) energyText->SetText(Str("Energy ", int(e * 100.0f), "/100"));
        // A sawtooth: it fills evenly over 4 s, then drops back to empty.
        if (cooldown) cooldown->SetFillAmount(Mathf::Repeat(t * 0.25f, 1.0f));
        // Runs from 0.2 to 1.0, so the toast never fades out fully; the clamp catches rounding at
        // the upper end.
        if (toast) toast->SetAlpha(Mathf::Clamp01(0.6f + 0.4f * std::sin(t * 1.5f)));
    }
};

// --- the figure gallery ------------------------------------------------------------------------

// Every figure from assets/models on the boards of a wall case of its own, away from the shop
// (whose world canvases would show through), nine to a row, each shrunk to its cell and cycling
// its states under a name plate. Seen straight on from kGalleryEye, the case fills the screen
// between the HUD's top bar and the controls over the banner strip.
constexpr Vector3 kShopCameraAt{-1.6f, 5.2f, -10.5f};
constexpr Vector3 kShopCameraLooksAt{-1.6f, 2.0f, 4.0f};
// The shop floor, 40 wide around zero, ends at x = 20, and the gallery's own floor runs from 50 to
// 70, so the two places do not meet.
constexpr Vector3 kGalleryOrigin{60.0f, 0.0f, 0.0f};
// The list below fills all 36 cells. One more figure needs another row, which also makes the case
// taller and lifts the eye, as both are worked out from these numbers.
constexpr int kGalleryColumns = 9, kGalleryRows = 4;
constexpr float kGalleryDistance = 6.5f;            // from the eye to the figures' plane
constexpr float kCellW = 1.2f, kCellH = 1.05f;      // one figure with its plate
// The tallest a figure may get, and the height of the lowest board over the floor.
constexpr float kFigureH = 0.6f, kBottomBoard = 0.6f;
// The case's middle sits this far over the eye: the top bar is shorter than the controls and the
// banner strip under the case.
constexpr float kGalleryLift = 0.42f;
// The height works out as 0.6 + 4 * 1.05 / 2 - 0.42 = 2.28, while the middle of the case is at
// 2.70.
constexpr Vector3 kGalleryEye{kGalleryOrigin.x, kBottomBoard + kGalleryRows * kCellH * 0.5f - kGalleryLift,
                              kGalleryOrigin.z};

// One cell of the case. Both strings are literals kept as plain pointers, so an entry owns
// nothing.
struct GalleryFigure {
    // Serves as the object's name, as the start of its plate's name and as the heading on the
    // plate.
    const char* title;
    // Just the stem; BuildGallery adds the models folder and the .glb ending.
    const char* file;
    bool turned; // three-quarters, so the silhouette shows
};

// The order here is the order in the case, nine to a row from the top left.
const GalleryFigure kFigures[] = {
    {"Person", "person", false},           {"Customer (m)", "customer_male", false},
    {"Customer (f)", "customer_female", false}, {"VIP", "vip", false},
    {"Cashier", "cashier", false},         {"Cleaner", "cleaner", false},
    {"Gift visitor", "gift_visitor", false}, {"Mascot", "mascot", false},
    {"Delivery box", "delivery_box", true},
    {"Capybara", "capybara", true},        {"Chihuahua", "chihuahua", true},
    {"Bicolor cat", "bicolor_cat", true},  {"Coon cat", "coon_cat", true},
    {"Lykoi cat", "lykoi_cat", true},      {"Sphynx cat", "sphynx_cat", true},
    {"Ragdoll cat", "ragdoll_cat", true},  {"Husky", "husky", true},
    {"Shiba inu", "shiba_inu", true},
    {"Mountain dog", "mountain_dog", true}, {"Sheep dog", "sheep_dog", true},
    {"Pug", "pug", true},                  {"Rabbit", "rabbit", true},
    {"Panda", "panda", true},              {"Red panda", "red_panda", true},
    {"Bag", "goods_bag", true},            {"Can", "goods_can", true},
    {"Bottle", "goods_bottle", true},
    {"Bone", "goods_bone", true},          {"Toys", "goods_toy", true},
    {"Pack", "goods_box", true},           {"Tray", "goods_tray", true},
    {"Bowl", "bowl", true},                {"Brush", "brush", true},
    {"Broom", "broom", false},             {"Garbage", "garbage", true},
    {"Droppings", "droppings", true},
};
static_assert(std::size(kFigures) <= std::size_t(kGalleryColumns * kGalleryRows), "the case has a cell per figure");

// Builds the case from primitives, then measures each model, shrinks it to its cell and stands it
// on its board. It also sets the director's gallery view, so it has to run before BuildHud, which
// ends by showing the gallery.
void BuildGallery(DemoDirector& director) {
    director.galleryAt = kGalleryEye;
    // The target is at the eye's own height, so the camera looks level and the boards stay
    // straight on the screen.
    director.galleryLooksAt = kGalleryEye + Vector3(0.0f, 0.0f, kGalleryDistance);
    const float planeZ = kGalleryOrigin.z + kGalleryDistance;
    const float width = kCellW * float(kGalleryColumns);
    const float height = kCellH * float(kGalleryRows);
    const Vector3 middle(kGalleryOrigin.x, 0.0f, planeZ);

    // The case: a back, two sides, a board under every row, a plinth and a floor to stand on.
    const Vector4 wood = Hex(0xB98A5E), back = Hex(0xE9E2D4);
    Mesh("GalleryFloor", PrimitiveMesh::Plane, middle + Vector3(0.0f, 0.001f, -4.0f), {20.0f, 1.0f, 14.0f}, Hex(0xCFC6B8));
    Mesh("GalleryBack", PrimitiveMesh::Cube, middle + Vector3(0.0f, 4.0f, 0.45f), {width + 6.0f, 8.0f, 0.1f}, back);
    // Each side's centre is half its 0.16 thickness beyond the edge, so the inner faces touch the
    // ends of the boards at 5.4 from the middle.
    for (float side : {-1.0f, 1.0f})
        Mesh("GallerySide", PrimitiveMesh::Cube, middle + Vector3(side * (width * 0.5f + 0.08f), kBottomBoard + height * 0.5f, 0.1f),
             {0.16f, height + 0.2f, 0.8f}, wood);
    Mesh("GalleryPlinth", PrimitiveMesh::Cube, middle + Vector3(0.0f, kBottomBoard * 0.5f, 0.1f),
         {width + 0.32f, kBottomBoard, 0.8f}, wood * Vector4(0.8f, 0.8f, 0.8f, 1.0f));
    // The boards are 0.04 thick and lowered by 0.02, so their upper faces lie exactly at the
    // heights where the figures' feet are put.
    for (int row = 0; row < kGalleryRows; ++row)
        Mesh("GalleryBoard", PrimitiveMesh::Cube, middle + Vector3(0.0f, kBottomBoard + float(row) * kCellH - 0.02f, 0.1f),
             {width, 0.04f, 0.8f}, wood);

    for (int i = 0; i < int(std::size(kFigures)); ++i) {
        const GalleryFigure& f = kFigures[i];
        // Figure 10 lands in column 1 of row 1. Columns spread evenly around the middle, from -4.8
        // to 4.8, and row 0 stands highest, at 0.6 + 3 * 1.05 = 3.75.
        const int col = i % kGalleryColumns, row = i / kGalleryColumns;
        // The first row on top, read left to right like the list.
        const Vector3 foot = middle + Vector3((float(col) - float(kGalleryColumns - 1) * 0.5f) * kCellW,
                                              kBottomBoard + float(kGalleryRows - 1 - row) * kCellH, 0.0f);
        auto model = Model::Load(std::string("models/") + f.file + ".glb", Vector3(0.4f));
        GameObject* go = model->Instantiate(f.title, nullptr);
        const Vector3 ext = model->bounds().size();
        // A turned figure spans its diagonal, and its near corner comes closer to the eye.
        const float across = f.turned ? std::hypot(ext.x, ext.z) : std::max(ext.x, ext.z);
        // Takes the tighter of two limits, 0.6 in height and 1.2 * 0.62 = 0.744 in width, and
        // keeps the proportions. A model 1.8 high and 0.6 across gets min(0.333, 1.24) = 0.333.
        // The small floor under each divisor guards against a model without extent.
        const float s = std::min(kFigureH / std::max(ext.y, 1e-3f), kCellW * 0.62f / std::max(across, 1e-3f));
        go->transform()->SetLocalScale(Vector3(s));
        // Moves the model by its scaled lowest point, so it stands on the board wherever its
        // origin lies. A lowest point of -0.1 at scale 0.5 lifts it by 0.05.
        go->transform()->SetPosition(foot - Vector3(0, model->bounds().min().y * s, 0));
        // Facing the eye (figures face +z): turned half round, animals a little more.
        go->transform()->SetEulerAngles({0.0f, 180.0f + (f.turned ? -40.0f : 0.0f), 0.0f});
        auto* cycle = go->AddComponent<DemoStateCycle>();
        cycle->title = f.title;
        // Neighbours start in different states and change at different moments.
        cycle->state = i;
        // Intervals of 3, 3.25, 3.5 and 3.75 s repeat along the list. The raw index given as the
        // first state is brought into range by Start.
        cycle->every = 3.0f + 0.25f * float(i % 4);

        // The plate hangs 0.79 above the board, over the tallest a figure may be, and 0.1 nearer
        // to the eye so the figure cannot cover it.
        GameObject* plate = WorldCanvas(std::string(f.title) + "Plate", foot + Vector3(0.0f, kFigureH + 0.19f, -0.1f), {104, 30});
        auto* bg = Ui::Create<Image>("Bg", plate->transform());
        bg->SetSprite("RenderDemoPill");
        bg->SetColor(Vector4(1, 1, 1, 0.92f));
        bg->rectTransform()->Stretch();
        Text* name = Label("Name", plate->transform(), f.title, 12, TextAnchor::MiddleCenter, Hex(0x22303C));
        name->rectTransform()->Stretch();
        // From here on the label belongs to the cycle: its Show replaces this text with the title
        // and the playing state.
        cycle->label = name;
    }
}

// --- UI helpers -------------------------------------------------------------------------------

Button* PillButton(const std::string& name, Transform* parent, const std::string& text, Vector4 color, int size = 26) {
    // The 200 by 64 is only a starting size; every caller in this scene places the button again
    // with its own.
    return kit::LabelButton(name, parent, text, color, {200, 64}, size, "RenderDemoPill");
}

// --- the scene --------------------------------------------------------------------------------

const char* kGoods[] = {"Cat_Food", "Dog_Food", "Bird_Seed", "Fish_Flakes", "Hamster_Mix", "Rabbit_Hay", "Cat_Toy",
                        "Dog_Bone", "Litter",   "Aquarium",  "Leash",       "Collar",      "Shampoo",    "Treats",
                        "Cage",     "Bed",      "Brush",     "Bowl",        "Turtle",      "Parrot"};

// Fills the shop, has the gallery built on the way, and hangs the lamps last because their number
// depends on everything counted so far. Add new meshes before the lamp loop.
void BuildWorld(DemoDirector& director) {
    // Camera and light.
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->SetFieldOfView(52.0f);
    cam->SetFarClipPlane(200.0f);
    camGo->transform()->SetPosition(kShopCameraAt);
    camGo->transform()->LookAt(kShopCameraLooksAt);
    director.camera = camGo->transform();
    // The shop's pose is kept so that ShowGallery can bring the camera back to it.
    director.shopAt = kShopCameraAt;
    director.shopLooksAt = kShopCameraLooksAt;

    GameObject* sunGo = GameObject::Create("Sun");
    director.sun = sunGo->AddComponent<Light>();
    RenderSettings::SetAmbientMode(AmbientMode::Sky);
    RenderSettings::SetAmbientLight(Vector4(0.30f, 0.30f, 0.34f, 1));
    RenderSettings::SetFog(true);
    // The farthest corner of the back wall is about 26 from the shop camera, so the shop stays
    // clear of the fog and only the ground beyond it fades.
    RenderSettings::SetFogRange(28.0f, 90.0f);

    // Floor, walls, counter.
    auto* floor = Mesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {40, 1, 40}, Vector4(1));
    // The white colour given above leaves the texture's own shades as they are.
    floor->material.texture = "RenderDemoFloor";
    Mesh("Back Wall", PrimitiveMesh::Cube, {0, 1.9f, 10.5f}, {26, 3.8f, 0.4f}, Hex(0xBFE3D0));
    Mesh("Side Wall", PrimitiveMesh::Cube, {-13, 1.9f, 2}, {0.4f, 3.8f, 17}, Hex(0xF2D7B6));
    Mesh("Skirting", PrimitiveMesh::Cube, {0, 0.15f, 10.25f}, {26, 0.3f, 0.15f}, Hex(0x6F8F80));

    // Shelves along the back wall, stocked.
    const Vector4 goodsColors[] = {Hex(0xE8553D), Hex(0xF2B134), Hex(0x3FA7D6), Hex(0x59C36A),
                                   Hex(0xAF7AC5), Hex(0xF08A5D), Hex(0x4ECDC4), Hex(0xFFD166)};
    // Runs on across all five units, so the 15 tags get different names and prices, from 1.5 in
    // steps of 0.75 up to 12.
    int tagIndex = 0;
    for (int s = 0; s < 5; ++s) {
        float x = -8.4f + float(s) * 4.2f;
        GameObject* unit = GameObject::Create("Shelf" + std::to_string(s));
        unit->transform()->SetPosition({x, 0, 8.6f});
        // Everything hung under this transform uses positions relative to the unit, with x = 0 at
        // its middle. The price tags are the exception and need world positions.
        Transform* u = unit->transform();
        const Vector4 wood = Hex(0x9C6B43);
        Mesh("SideL", PrimitiveMesh::Cube, {-1.85f, 1.5f, 0}, {0.12f, 3.0f, 1.1f}, wood, u);
        Mesh("SideR", PrimitiveMesh::Cube, {1.85f, 1.5f, 0}, {0.12f, 3.0f, 1.1f}, wood, u);
        for (int b = 0; b < 3; ++b) {
            float y = 0.35f + float(b) * 1.0f;
            Mesh("Board" + std::to_string(b), PrimitiveMesh::Cube, {0, y, 0}, {3.6f, 0.08f, 1.1f}, Hex(0xC49A6C), u);
            for (int i = 0; i < 13; ++i) {
                // Thirteen goods go from -1.6 to about 1.6, inside the 3.6 wide board.
                float gx = -1.6f + float(i) * 0.267f;
                // The whole-number division i / 3 puts three neighbours in one colour, and the
                // factors for unit and board shift where the sequence starts. The remainder must
                // match the number of goodsColors.
                Vector4 c = goodsColors[(s * 3 + b * 2 + i / 3) % 8];
                int kind = (s + b) % 4;
                // The upper face of the 0.08 board is at y + 0.04. Each shape below is raised by
                // half its own height to stand on it, and every second one is set back by 0.1.
                Vector3 at(gx, y + 0.04f, -0.15f + 0.1f * float(i % 2));
                if (kind == 0)
                    Mesh("Box", PrimitiveMesh::Cube, at + Vector3(0, 0.25f, 0), {0.22f, 0.5f, 0.35f}, c, u);
                else if (kind == 1)
                    Mesh("Can", PrimitiveMesh::Cylinder, at + Vector3(0, 0.2f, 0), {0.2f, 0.4f, 0.2f}, c, u);
                else if (kind == 2)
                    Mesh("Ball", PrimitiveMesh::Sphere, at + Vector3(0, 0.12f, 0), {0.24f, 0.24f, 0.24f}, c, u);
                else
                    Mesh("Bottle", PrimitiveMesh::Capsule, at + Vector3(0, 0.26f, 0), {0.16f, 0.52f, 0.16f}, c, u);
            }
            // A price tag on the board's front edge.
            GameObject* tag =
                WorldCanvas("PriceTag" + std::to_string(tagIndex), {x + 1.2f, y - 0.1f, 8.6f - 0.57f}, {64, 26});
            // The tag has no parent, so its position carries the unit's x and z. At 8.6 - 0.57 it
            // hangs 0.02 in front of the board's edge, which keeps the two surfaces from
            // flickering into each other.
            auto* bg = Panel("Bg", tag->transform(), Hex(0xFFF6D8));
            bg->rectTransform()->Stretch();
            Text* price = Label("Price", tag->transform(), FormatGeneral(1.5f + float(tagIndex) * 0.75f) + "$", 18,
                                TextAnchor::MiddleCenter, Hex(0x3A2A1A));
            price->SetBold(true);
            price->rectTransform()->Stretch();
            ++tagIndex;
        }
    }

    // The showcase table: one of each primitive on a pedestal, spinning.
    Mesh("Table", PrimitiveMesh::Cube, {-2.0f, 0.45f, 2.6f}, {7.6f, 0.9f, 2.0f}, Hex(0xEFE9E1));
    struct Show {
        PrimitiveMesh mesh;
        // Used twice: as the mesh's size and, through y, to set it on its pedestal.
        Vector3 size;
        unsigned color;
    };
    const Show shows[] = {{PrimitiveMesh::Cube, {0.8f, 0.8f, 0.8f}, 0xE8553D},
                          {PrimitiveMesh::Sphere, {0.9f, 0.9f, 0.9f}, 0x3FA7D6},
                          {PrimitiveMesh::Cylinder, {0.7f, 1.0f, 0.7f}, 0x59C36A},
                          {PrimitiveMesh::Capsule, {0.6f, 1.2f, 0.6f}, 0xAF7AC5},
                          {PrimitiveMesh::Cone, {0.8f, 1.0f, 0.8f}, 0xF2B134}};
    for (int i = 0; i < 5; ++i) {
        float x = -5.0f + float(i) * 1.5f;
        Mesh("Pedestal", PrimitiveMesh::Cylinder, {x, 1.0f, 2.6f}, {0.9f, 0.2f, 0.9f}, Hex(0x5C6770));
        // The pedestal is 0.2 high around 1.0, so its top is at 1.1; adding half the shape's
        // height rests it there. The names Show0 to Show4 are what the Spin button searches for.
        auto* r = Mesh(std::string("Show") + std::to_string(i), shows[i].mesh, {x, 1.1f + shows[i].size.y * 0.5f, 2.6f},
                       shows[i].size, Hex(shows[i].color));
        // From 25 degrees a second for the first shape to 65 for the last, so they soon turn out
        // of step.
        r->gameObject()->AddComponent<DemoSpin>()->degreesPerSecond = 25.0f + 10.0f * float(i);
        director.outlineCycle.emplace_back(r);
    }
    // Flag and index are set as a pair; ToggleOutline would otherwise leave two outlines on.
    director.outlineCycle[1]->outline = true;
    director.outlined = 1;

    // A glass cage with a pet inside, and a fish tank.
    auto* glass = Mesh("Cage Glass", PrimitiveMesh::Cube, {3.8f, 1.55f, 2.6f}, {1.8f, 1.3f, 1.4f},
                       Vector4(0.75f, 0.92f, 1.0f, 0.28f));
    glass->material.transparent = true;
    GameObject* pet = GameObject::Create("Pet");
    // The parts are placed around this point, so the bob on the parent moves body, head and ears
    // as one.
    pet->transform()->SetPosition({3.8f, 1.25f, 2.6f});
    Mesh("Body", PrimitiveMesh::Capsule, {0, 0, 0}, {0.45f, 0.7f, 0.45f}, Hex(0xF4A259), pet->transform())
        ->transform()
        ->SetLocalEulerAngles({0, 0, 90});
    Mesh("Head", PrimitiveMesh::Sphere, {0.42f, 0.15f, 0}, {0.36f, 0.36f, 0.36f}, Hex(0xF4A259), pet->transform());
    Mesh("EarL", PrimitiveMesh::Cone, {0.42f, 0.36f, -0.1f}, {0.12f, 0.18f, 0.12f}, Hex(0xD9823B), pet->transform());
    Mesh("EarR", PrimitiveMesh::Cone, {0.42f, 0.36f, 0.1f}, {0.12f, 0.18f, 0.12f}, Hex(0xD9823B), pet->transform());
    pet->AddComponent<DemoBob>()->height = 0.05f;
    // A textured quad over the cage that keeps turning to the camera.
    auto* paw = Mesh("Paw Sign", PrimitiveMesh::Quad, {3.8f, 2.75f, 2.6f}, {0.7f, 0.7f, 1.0f}, Hex(0xF08A5D));
    paw->material.texture = "RenderDemoPaw";
    paw->material.transparent = true;
    paw->gameObject()->AddComponent<Billboard>()->SetMode(Billboard::Mode::Upright);
    auto* tank = Mesh("Fish Tank", PrimitiveMesh::Cube, {1.65f, 1.45f, 2.6f}, {1.2f, 1.1f, 0.9f},
                      Vector4(0.35f, 0.70f, 0.95f, 0.35f));
    tank->material.transparent = true;
    auto* fish = Mesh("Fish", PrimitiveMesh::Sphere, {1.65f, 1.45f, 2.6f}, {0.35f, 0.22f, 0.12f}, Hex(0xFF7F11));
    auto* bob = fish->gameObject()->AddComponent<DemoBob>();
    // The fish reaches 0.18 + 0.11 = 0.29 from the middle of the tank, well inside its half height
    // of 0.55.
    bob->height = 0.18f;
    bob->speed = 1.3f;

    // The shop sign: emissive, with its text on a world canvas.
    auto* sign = Mesh("Sign", PrimitiveMesh::Cube, {-7.0f, 3.25f, 10.25f}, {3.2f, 0.8f, 0.12f}, Hex(0x1E2A38));
    // An emissive surface keeps its glow when the sun is down, so the sign can still be made out
    // at a late hour.
    sign->material.emission = true;
    sign->material.emissionColor = Vector4(0.05f, 0.10f, 0.16f, 1);
    // The sign's face is at 10.25 - 0.06 = 10.19; the canvas sits 0.01 in front of it so that the
    // text is not buried.
    GameObject* signText = WorldCanvas("SignCanvas", {-7.0f, 3.25f, 10.18f}, {300, 70});
    Text* open = Label("Open", signText->transform(), "<b>OPEN</b>  <color=#7CF29A>24/7</color>", 44,
                       TextAnchor::MiddleCenter, Hex(0xFFE08A));
    open->rectTransform()->Stretch();
    auto* neon = Mesh("Neon", PrimitiveMesh::Cylinder, {-7.0f, 2.78f, 10.2f}, {0.06f, 3.0f, 0.06f}, Hex(0xFF5FA2));
    // A cylinder stands upright by default; the quarter turn lays its length of 3.0 along the
    // underside of the sign.
    neon->transform()->SetLocalEulerAngles({0, 0, 90});
    neon->material.emission = true;
    neon->material.emissionColor = Hex(0xFF2E88);

    // A customer with a speech bubble that turns to the camera.
    GameObject* customer = GameObject::Create("Customer");
    customer->transform()->SetPosition({-6.2f, 0, 3.2f});
    Mesh("Body", PrimitiveMesh::Capsule, {0, 0.85f, 0}, {0.62f, 1.7f, 0.62f}, Hex(0x3D5A80), customer->transform());
    Mesh("Head", PrimitiveMesh::Sphere, {0, 1.95f, 0}, {0.5f, 0.5f, 0.5f}, Hex(0xF1C7A1), customer->transform());
    // A root object and not a child of the customer, so its position repeats the customer's x and
    // z. Move both when moving one.
    GameObject* bubble = WorldCanvas("Bubble", {-6.2f, 2.75f, 3.2f}, {230, 70});
    bubble->AddComponent<Billboard>();
    auto* bubbleBg = Ui::Create<Image>("Bg", bubble->transform());
    bubbleBg->SetSprite("RenderDemoPill");
    bubbleBg->rectTransform()->Stretch();
    Text* say =
        Label("Say", bubble->transform(), "Any <b>kittens</b> today?", 24, TextAnchor::MiddleCenter, Hex(0x22303C));
    say->rectTransform()->Stretch();

    // Called before the lamps on purpose: the case is built with the counted helper and so takes
    // part in the total.
    BuildGallery(director);

    // The checkout counter, with a crate stack beside it.
    Mesh("Counter", PrimitiveMesh::Cube, {-8.2f, 0.55f, -0.5f}, {3.0f, 1.1f, 1.2f}, Hex(0x2E4057));
    Mesh("Counter Top", PrimitiveMesh::Cube, {-8.2f, 1.13f, -0.5f}, {3.1f, 0.06f, 1.3f}, Hex(0xDDE3E8));
    Mesh("Register", PrimitiveMesh::Cube, {-8.8f, 1.4f, -0.5f}, {0.7f, 0.5f, 0.5f}, Hex(0x4F5D75));
    for (int i = 0; i < 10; ++i) {
        // Four to a row give rows of 4, 4 and 2. Each row is 0.7 higher, one crate's height, and
        // shifted by 0.1.
        int col = i % 4, row = i / 4;
        auto* crate = Mesh("Crate", PrimitiveMesh::Cube,
                           {5.2f + float(col) * 0.75f - float(row) * 0.1f, 0.35f + float(row) * 0.7f, -0.8f},
                           {0.7f, 0.7f, 0.7f}, Vector4(1));
        crate->material.texture = "RenderDemoCrate";
        // A fixed scatter from -10 to 10 degrees, the same at each start: crate 1 gets 37 % 21 -
        // 10 = 6.
        crate->transform()->SetLocalEulerAngles({0, float((i * 37) % 21) - 10.0f, 0});
    }

    // Potted plants.
    for (int i = 0; i < 4; ++i) {
        Vector3 at(-11.6f + float(i) * 0.9f, 0, 6.0f - float(i) * 1.7f);
        Mesh("Pot", PrimitiveMesh::Cylinder, at + Vector3(0, 0.3f, 0), {0.55f, 0.6f, 0.55f}, Hex(0xC0603A));
        Mesh("Leaves", PrimitiveMesh::Sphere, at + Vector3(0, 0.95f, 0), {0.9f, 0.9f, 0.9f}, Hex(0x3E8E41));
    }

    // A fence behind the camera: never seen, always culled.
    for (int i = 0; i < 16; ++i)
        Mesh("Fence", PrimitiveMesh::Cube, {-12.0f + float(i) * 1.6f, 0.6f, -24.0f}, {0.2f, 1.2f, 0.2f}, Hex(0x8D6E63));

    // Lamps hanging over the floor fill up the count.
    int lamp = 0;
    // A lamp is two meshes, a shade and a bulb. When a single place is left only the bulb is made,
    // so the count stops at exactly 300. The objects above come to 293, which gives three whole
    // lamps and one bare bulb. If they already reached the target, no lamp would be hung.
    while (meshCount < kRenderers) {
        float x = -10.0f + float(lamp % 8) * 2.9f, z = -1.0f + float(lamp / 8) * 3.2f;
        if (meshCount + 1 < kRenderers)
            Mesh("Shade", PrimitiveMesh::Cone, {x, 4.75f, z}, {0.5f, 0.3f, 0.5f}, Hex(0x37474F));
        auto* bulb = Mesh("Bulb", PrimitiveMesh::Sphere, {x, 4.55f, z}, {0.18f, 0.18f, 0.18f}, Hex(0xFFF3C4));
        bulb->material.emission = true;
        bulb->material.emissionColor = Hex(0xFFE9A0);
        ++lamp;
    }
}

// In the canvas's 1920 x 1080 units: under the top bar, and the top of the banner's strip that
// no panel may cover.
constexpr float kUnderBar = 106.0f;
// The banner's height with a margin of 10; the catalogue and the controls both rest on this line.
constexpr float kStripTop = sdk::kBannerBarSize.y + 10.0f;
constexpr float kControlsHeight = 110.0f;

// Builds the canvas and hands the moving parts to the director. It must follow BuildWorld: setting
// the slider near the end places the sun, and the last call moves the camera, and both come from
// there.
void BuildHud(DemoDirector& director) {
    GameObject* canvas = Ui::CreateCanvas("HUD");
    Transform* root = canvas->transform();
    const Vector4 panelColor(0.10f, 0.13f, 0.18f, 0.82f);

    // Top bar: money, level ring, energy bar, clock.
    auto* bar = Panel("TopBar", root, Vector4(0.08f, 0.10f, 0.15f, 0.88f));
    // With anchors spread across the parent, the size is a difference and not a length: 0 means
    // the canvas's full width. The height has a single anchor, so 96 is meant as it stands.
    Place(bar->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 96});
    // The layout sets where the bar's children go, so each block below gives just a size, and
    // their order of creation is their order from left to right.
    auto* row = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
    row->SetPadding({24, 24, 12, 12});
    row->SetSpacing(28);
    row->SetChildAlignment(TextAnchor::MiddleLeft);
    {
        GameObject* money = Ui::CreateElement("Money", bar->transform(), {}, {330, 72});
        auto* coin = Ui::Create<Image>("Coin", money->transform());
        coin->SetSprite("RenderDemoCoin");
        coin->SetPreserveAspect(true);
        Place(coin->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {64, 64});
        Text* t = Label("Amount", money->transform(), "<b>$12,480.50</b>", 36, TextAnchor::MiddleLeft, Hex(0xFFE08A));
        // Starts at 76 = 64 coin + 12 gap and is narrower by the same 76, so it ends at the
        // block's right edge.
        Place(t->gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {76, 0}, {-76, 0});
    }
    {
        GameObject* level = Ui::CreateElement("Level", bar->transform(), {}, {230, 72});
        auto* ringBg = Ui::Create<Image>("RingBg", level->transform());
        ringBg->SetSprite("RenderDemoKnob");
        ringBg->SetColor(Vector4(1, 1, 1, 0.18f));
        Place(ringBg->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {68, 68});
        auto* ring = Ui::Create<Image>("Ring", level->transform());
        ring->SetSprite("RenderDemoKnob");
        ring->SetColor(Hex(0x7CF29A));
        ring->SetFillMethod(Image::FillMethod::Radial360);
        ring->SetFillOrigin(2);
        // Must match the 68% written in the title below; neither is computed from the other. The
        // dim disc behind, of the same size, shows the part still missing.
        ring->SetFillAmount(0.68f);
        Place(ring->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {68, 68});
        Text* n = Label("N", level->transform(), "<b>7</b>", 30, TextAnchor::MiddleCenter, Hex(0x1B2430));
        Place(n->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {68, 68});
        Text* t = Label("Title", level->transform(), "Level 7\n<size=20><color=#A8B3C4>68% to 8</color></size>", 26,
                        TextAnchor::MiddleLeft);
        Place(t->gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {80, 0}, {-80, 0});
    }
    {
        GameObject* energy = Ui::CreateElement("Energy", bar->transform(), {}, {420, 72});
        auto* track = Panel("Track", energy->transform(), Vector4(1, 1, 1, 0.12f));
        Place(track->gameObject(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -12}, {0, 22});
        auto* fill = Panel("Fill", energy->transform(), Hex(0x4ECDC4));
        fill->SetFillMethod(Image::FillMethod::Horizontal);
        // The same rectangle as the track, so the cut fill lies exactly over it.
        Place(fill->gameObject(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -12}, {0, 22});
        director.energy = fill;
        Text* t = Label("Text", energy->transform(), "Energy", 22, TextAnchor::UpperLeft, Hex(0xD5DEE9));
        Place(t->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        director.energyText = t;
    }
    {
        Text* clock = Label("Clock", bar->transform(), "Day 3", 32, TextAnchor::MiddleCenter);
        clock->rectTransform()->SetSizeDelta({300, 72});
        director.clock = clock;
    }
    {
        // The radial cooldown over a paw button.
        Button* b = Ui::CreateButton("PawButton", bar->transform(), {}, {72, 72}, "RenderDemoKnob");
        b->GetComponent<Image>()->SetColor(Hex(0xF08A5D));
        auto* paw = Ui::Create<Image>("Paw", b->transform(), {0, 0}, {44, 44});
        paw->SetSprite("RenderDemoPaw");
        // The paw and the shade cover the button's middle; not being targets, they let the press
        // through to the button.
        paw->SetRaycastTarget(false);
        auto* cd = Ui::Create<Image>("Cooldown", b->transform(), {0, 0}, {72, 72});
        cd->SetSprite("RenderDemoKnob");
        cd->SetColor(Vector4(0, 0, 0, 0.35f));
        cd->SetFillMethod(Image::FillMethod::Radial360);
        cd->SetFillOrigin(2);
        cd->SetFillClockwise(false);
        cd->SetRaycastTarget(false);
        director.cooldown = cd;
    }

    // The catalogue: a scroll list of goods with buy buttons.
    auto* cat = Panel("Catalogue", root, panelColor);
    // Under the top bar, over the banner's strip.
    Place(cat->gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-20, (kStripTop - kUnderBar) * 0.5f}, {470, -(kUnderBar + kStripTop)});
    // The panel is shorter than the canvas by both margins, and its centre is shifted by half
    // their difference, so the gap is exactly kUnderBar above and kStripTop below. Listing it in
    // shopPanels is what hides it in the gallery view.
    director.shopPanels.emplace_back(cat->gameObject());
    Text* catTitle =
        Label("Title", cat->transform(), "<b>Catalogue</b>  <size=22><color=#A8B3C4>20 items</color></size>", 34,
              TextAnchor::MiddleLeft);
    Place(catTitle->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {12, -8}, {-24, 56});
    auto* view = Panel("View", cat->transform(), Vector4(0, 0, 0, 0.18f));
    // The shift of -30 splits the 84 taken off the height into 72 above, for the title, and 12
    // below.
    Place(view->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -30}, {-24, -84});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    // Cuts off the rows that have scrolled out of the view; without it they would be drawn over
    // the title and beyond the panel.
    view->gameObject()->AddComponent<RectMask>();
    scroll->SetHorizontal(false);
    GameObject* content = Ui::CreateElement("Content", view->transform());
    // Hung from the top edge with no height of its own: the list below sets it, and the content
    // then grows downward.
    auto* contentRt = Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* list = content->AddComponent<VerticalLayoutGroup>();
    list->SetSpacing(8);
    list->SetPadding({8, 8, 8, 8});
    // Width follows the list while height stays with the rows, which set 84 themselves. Fitting
    // the content then gives 20 * 84 + 19 * 8 + 16 = 1848, the length there is to scroll.
    list->SetChildControlSize(true, false);
    list->SetFitToContent(false, true);
    scroll->SetContent(contentRt);
    for (int i = 0; i < 20; ++i) {
        auto* rowBg = Panel("Row" + std::to_string(i), content->transform(), Vector4(1, 1, 1, i % 2 ? 0.06f : 0.10f));
        rowBg->rectTransform()->SetSizeDelta({430, 84});
        auto* icon = Ui::Create<Image>("Icon", rowBg->transform());
        icon->SetSprite(kGoods[i]); // no file: a generated tile
        Place(icon->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {64, 64});
        std::string name = kGoods[i];
        // Only the shown name is changed; the icon above has to be asked for with the underscore
        // still in it.
        std::replace(name.begin(), name.end(), '_', ' ');
        Text* nameText = Label("Name", rowBg->transform(), "<b>" + name + "</b>", 24, TextAnchor::UpperLeft);
        // The text starts at 86 and is 210 narrower than the row, so it ends 124 from the right
        // edge, 8 short of the Buy button, which takes 12 + 104 = 116.
        Place(nameText->gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {86, -10}, {-210, -20});
        // Sample figures worked out from the row number: row 3 shows $6.05 and x9.
        Text* price =
            Label("Price", rowBg->transform(),
                  Str("<color=#7CF29A>$", FormatFixed(2.0 + i * 1.35, 2), "</color>  <size=18>x", 6 + i % 5, "</size>"),
                  20, TextAnchor::LowerLeft, Hex(0xD5DEE9));
        Place(price->gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {86, 10}, {-210, -20});
        Button* buy = PillButton("Buy", rowBg->transform(), "Buy", i % 3 == 0 ? Hex(0xF2B134) : Hex(0x59C36A), 22);
        Place(buy->gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-12, 0}, {104, 52});
    }

    // Goods grid on the left.
    auto* stock = Panel("Stock", root, panelColor);
    Place(stock->gameObject(), {0, 1}, {0, 1}, {0, 1}, {20, -116}, {400, 520});
    director.shopPanels.emplace_back(stock->gameObject());
    Text* stockTitle = Label("Title", stock->transform(), "<b>Stock</b>", 32, TextAnchor::MiddleLeft);
    Place(stockTitle->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {16, -6}, {-32, 52});
    GameObject* grid = Ui::CreateElement("Grid", stock->transform());
    Place(grid, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -28}, {-24, -72});
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->SetCellSize({86, 102});
    g->SetSpacing({8, 8});
    g->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    // Four columns need 4 * 86 + 3 * 8 = 368 of the 376 available, and the 16 cells make four
    // rows, 432 of 448.
    g->SetConstraintCount(4);
    g->SetChildAlignment(TextAnchor::UpperCenter);
    for (int i = 0; i < 16; ++i) {
        GameObject* cell = Ui::CreateElement("Cell" + std::to_string(i), grid->transform());
        auto* icon = Ui::Create<Image>("Icon", cell->transform());
        // Since 7 and 20 share no factor, stepping by 7 gives 16 different goods, in an order
        // unlike the catalogue's.
        icon->SetSprite(kGoods[(i * 7) % 20]);
        Place(icon->gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {80, 80});
        Text* n =
            Label("Count", cell->transform(), Str("x", (i * 13) % 40 + 1), 20, TextAnchor::LowerCenter, Hex(0xD5DEE9));
        n->rectTransform()->Stretch();
    }

    // Day summary cards under the grid.
    auto* cards = Ui::CreateElement("Cards", root);
    // The stock panel ends at 116 + 520 = 636, so the cards begin 16 below it. Five cards of 52
    // with four gaps of 8 take 292 of the 300.
    Place(cards, {0, 1}, {0, 1}, {0, 1}, {20, -652}, {400, 300});
    director.shopPanels.emplace_back(cards);
    auto* cardList = cards->AddComponent<VerticalLayoutGroup>();
    cardList->SetSpacing(8);
    cardList->SetChildControlSize(true, false);
    const char* cardNames[] = {"Customers", "Sales", "Pets sold", "Rating", "Tips"};
    const char* cardValues[] = {"128", "$3,410", "9", "4.8 \xE2\x98\x85", "$86"};
    const Vector4 cardColors[] = {Hex(0x3FA7D6), Hex(0x7CF29A), Hex(0xF08A5D), Hex(0xFFD166), Hex(0xAF7AC5)};
    // The names, values and colours above are read by the same index, so all three lists need an
    // entry for every card.
    for (int i = 0; i < 5; ++i) {
        auto* card =
            Panel(std::string("Card") + std::to_string(i), cards->transform(), Vector4(0.10f, 0.13f, 0.18f, 0.72f));
        card->rectTransform()->SetSizeDelta({400, 52});
        auto* dot = Ui::Create<Image>("Dot", card->transform());
        dot->SetSprite("RenderDemoPaw");
        dot->SetColor(cardColors[i]);
        Place(dot->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12, 0}, {32, 32});
        Text* k = Label("Key", card->transform(), cardNames[i], 22, TextAnchor::MiddleLeft, Hex(0xA8B3C4));
        Place(k->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {30, 0}, {-84, 0});
        Text* v =
            Label("Value", card->transform(), std::string("<b>") + cardValues[i] + "</b>", 24, TextAnchor::MiddleRight);
        Place(v->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-8, 0}, {-40, 0});
    }

    // Controls: outline, spin, day/night, the hour slider.
    auto* controls = Panel("Controls", root, panelColor);
    // Over the banner's strip, in both views, between the stock cards and the catalogue.
    Place(controls->gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-35, kStripTop}, {960, kControlsHeight});
    // The panel placed above runs from 445 to 1405 across the 1920 canvas. The stock panel ends at
    // 420 and the catalogue begins at 1430, so the shift of -35 leaves 25 free on both sides.
    Button* outline = PillButton("Outline", controls->transform(), "Outline", Hex(0xF2B134));
    Place(outline->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {20, 0}, {150, 64});
    Button* spin = PillButton("Spin", controls->transform(), "Spin", Hex(0x3FA7D6));
    Place(spin->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {185, 0}, {130, 64});
    Button* night = PillButton("Night", controls->transform(), "Night", Hex(0x6C5CE7));
    Place(night->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {330, 0}, {130, 64});

    auto* sliderBg = Ui::Create<Image>("TimeSlider", controls->transform());
    sliderBg->SetColor(Vector4(1, 1, 1, 0.15f));
    Place(sliderBg->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {490, -14}, {250, 14});
    auto* slider = sliderBg->gameObject()->AddComponent<Slider>();
    GameObject* fillArea = Ui::CreateElement("Fill Area", sliderBg->transform());
    fillArea->GetComponent<RectTransform>()->Stretch();
    auto* fill = Panel("Fill", fillArea->transform(), Hex(0xFFD166));
    fill->SetRaycastTarget(false);
    fill->rectTransform()->Stretch();
    // The slider moves these two rectangles itself, each within the stretched area around it, so
    // their parents must keep the full size of the track.
    slider->SetFillRect(fill->rectTransform());
    GameObject* handleArea = Ui::CreateElement("Handle Area", sliderBg->transform());
    handleArea->GetComponent<RectTransform>()->Stretch();
    auto* knob = Ui::Create<Image>("Handle", handleArea->transform(), {}, {40, 40});
    knob->SetSprite("RenderDemoKnob");
    slider->SetHandleRect(knob->rectTransform());
    slider->SetMinValue(0.0f);
    // A whole day, in the hours that SetHour takes directly. The range has to be in place before
    // the first value is set below.
    slider->SetMaxValue(24.0f);
    Text* sliderLabel =
        Label("Caption", controls->transform(), "Time of day", 22, TextAnchor::LowerLeft, Hex(0xA8B3C4));
    Place(sliderLabel->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {490, 20}, {160, 30});
    Text* sliderValue = Label("Value", controls->transform(), "", 22, TextAnchor::LowerRight);
    Place(sliderValue->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {640, 20}, {100, 30});
    Button* viewButton = PillButton("BtnView", controls->transform(), "Shop", Hex(0x59C36A));
    Place(viewButton->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {770, 0}, {170, 64});
    // The text that LabelButton made inside the button; ShowGallery rewrites it at each switch.
    director.viewLabel = viewButton->gameObject()->GetComponentInChildren<Text>();
    director.sliderValue = sliderValue;
    director.timeSlider = slider;

    // A toast that breathes (canvas group alpha).
    auto* toast = Panel("Toast", root, Vector4(0.13f, 0.55f, 0.38f, 0.92f));
    Place(toast->gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-250, -116}, {560, 60});
    // One alpha for the panel, its icon and its text together, so Update has a single value to
    // write.
    director.toast = toast->gameObject()->AddComponent<CanvasGroup>();
    director.shopPanels.emplace_back(toast->gameObject());
    auto* toastIcon = Ui::Create<Image>("Icon", toast->transform());
    toastIcon->SetSprite("RenderDemoPaw");
    Place(toastIcon->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {38, 38});
    Text* toastText =
        Label("Text", toast->transform(), "A customer wants a <b>kitten</b>!", 26, TextAnchor::MiddleCenter);
    Place(toastText->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {24, 0}, {-60, 0});

    // Wiring.
    Ref<DemoDirector> d(&director);
    // The listeners hold a Ref by value and test it before use, because a button's callback may
    // come when the director is already gone.
    outline->onClick().AddListener([d] {
        if (d) d->ToggleOutline();
    });
    spin->onClick().AddListener([] {
        // Searched by name at each press, so the names must stay those BuildWorld gives. Every
        // mesh flips its own flag, and one that is missing is passed over.
        for (GameObject* go : {GameObject::Find("Show0"), GameObject::Find("Show1"), GameObject::Find("Show2"),
                               GameObject::Find("Show3"), GameObject::Find("Show4")})
            if (go)
                if (auto* s = go->GetComponent<DemoSpin>()) s->spinning = !s->spinning;
    });
    night->onClick().AddListener([d] {
        if (!d || !d->timeSlider) return;
        float h = RenderSettings::timeOfDay();
        // After 19 or before 5 counts as night and leads to 15.5, anything else to 21.5. Setting
        // the slider also runs its listener, which moves the sun and the caption.
        d->timeSlider->SetValue(h > 19.0f || h < 5.0f ? 15.5f : 21.5f);
    });
    slider->onValueChanged().AddListener([d](float v) {
        if (d) d->SetHour(v);
    });
    // Comes after the range and the listener, so this first value also places the sun and writes
    // the caption.
    slider->SetValue(15.5f);
    viewButton->onClick().AddListener([d] {
        if (d) d->ShowGallery(!d->gallery);
    });
    // Has to be last: it hides only the panels already gathered in shopPanels, and it writes the
    // label of the button made above.
    director.ShowGallery(true);
}

} // namespace

namespace scenes {

// Only stores the builder under a name; nothing is created until the scene is loaded, and the
// builder then runs from the start.
void RegisterRenderDemoScene() {
    SceneManager::Register("RenderDemo", [](Scene&) {
        // The count is a global and would survive a second load; left at 300, it would make the
        // lamp loop hang nothing.
        meshCount = 0;
        // First, so that the sprites exist before any material or image refers to them by name.
        RegisterSprites();
        GameObject* directorGo = GameObject::Create("Director");
        auto* director = directorGo->AddComponent<DemoDirector>();
        // The world goes before the HUD, which reads the camera, the sun and the two views that
        // are stored in the director here.
        BuildWorld(*director);
        BuildHud(*director);
        Log::Info(Str("render demo: ", meshCount, " mesh renderers"));
    });
}

} // namespace scenes
