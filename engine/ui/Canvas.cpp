/*
 * Keeps a per-engine list of enabled canvases, converts points between screen pixels and canvas
 * units, and sorts root canvases for drawing. Enabling a canvas adds it to the list and disabling
 * takes it out; RootCanvasesInDrawOrder then filters that list instead of walking the scene. The
 * two point conversions undo each other: an overlay canvas uses its scale factor and rectangle, a
 * world canvas its view-projection matrix, so SetViewProjection has to come before either works on
 * a world canvas. CanvasScaler supplies the scale of an overlay canvas.
 */
#include "engine/ui/Canvas.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The enabled canvases of the current engine, so a hit test need not visit every object.
class CanvasRegistry final : public EngineSystem {
public:
    // Holds refs, not raw pointers: an entry can be null by the time it is read, so readers test
    // it before use.
    std::vector<Ref<Canvas>> canvases;
};

CanvasRegistry& Registry() { return Engine::Current()->GetOrCreateSystem<CanvasRegistry>(); }

Vector2 ScreenSize() { return Vector2(float(Screen::width()), float(Screen::height())); }

} // namespace

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() { Registry().canvases.emplace_back(this); }

void Canvas::OnDisable() {
    auto& list = Registry().canvases;
    // Entries whose canvas is already gone are swept out in the same pass.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<Canvas>& c) { return !c || c.Get() == this; }),
               list.end());
}

void Canvas::SetViewProjection(const Matrix4& viewProjection) {
    viewProjection_ = viewProjection;
    hasViewProjection_ = true;
}

RectTransform* Canvas::rectTransform() const { return RectTransform::Of(gameObject()); }

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

Canvas* Canvas::rootCanvas() const {
    RectTransform* rt = rectTransform();
    Canvas* root = rt ? rt->rootCanvas() : nullptr;
    // Falls back to this canvas when there is no RectTransform or no root was found, so the result
    // is never null.
    return root ? root : const_cast<Canvas*>(this);
}

float Canvas::scaleFactor() const {
    if (renderMode_ != RenderMode::ScreenSpaceOverlay) return 1.0f;
    auto* scaler = GetComponent<CanvasScaler>(); // overlay canvases are few: no need for speed here
    // A disabled scaler counts as none, leaving one canvas unit per pixel.
    return scaler && scaler->enabled() ? scaler->ScaleFor(ScreenSize()) : 1.0f;
}

bool Canvas::ScreenToCanvasPoint(Vector2 screen, Vector2* canvasPoint, float* depth) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    // Pixels are divided by the scale, then shifted by the rectangle's position. With scale 2 and
    // a rectangle at (-480, -270), pixel (100, 50) becomes (50, 25) and then (-430, -245).
    if (renderMode_ == RenderMode::ScreenSpaceOverlay) {
        *canvasPoint = screen / scaleFactor() + rt->rect().position();
        if (depth) *depth = 0.0f;
        return true;
    }
    if (!hasViewProjection_) return false;
    // Two points on the pointer's ray (any two depths inside the view volume will do), taken
    // into the canvas's local space, where the canvas is the plane z = 0.
    Matrix4 inv = glm::inverse(viewProjection_);
    // Maps 0..size to -1..1: pixel 480 on a 1920 wide screen gives -0.5. Y is not flipped, so
    // screen y has to grow in the same direction as clip-space y.
    Vector2 ndc = screen / ScreenSize() * 2.0f - Vector2(1.0f);
    Vector4 a = inv * Vector4(ndc, 0.0f, 1.0f), b = inv * Vector4(ndc, 0.5f, 1.0f);
    // A w this close to zero is a point at infinity, and the divisions below would blow up.
    if (std::fabs(a.w) < 1e-12f || std::fabs(b.w) < 1e-12f) return false;
    Vector3 wa = Vector3(a) / a.w, wb = Vector3(b) / b.w;
    Matrix4 toLocal = transform()->worldToLocalMatrix();
    Vector3 la = Vector3(toLocal * Vector4(wa, 1.0f)), lb = Vector3(toLocal * Vector4(wb, 1.0f));
    Vector3 d = lb - la;
    // The ray runs parallel to the canvas plane (seen edge-on), so there is no single crossing to
    // solve for.
    if (std::fabs(d.z) < 1e-9f) return false;
    // Solves la.z + t * d.z = 0: la.z = 4 and d.z = -2 give t = 2. Values outside 0..1 are fine,
    // since the two points only fix the line.
    float t = -la.z / d.z;
    // The same t serves in world space because the local transform is treated as affine, which
    // keeps proportions along a line.
    Vector3 hit = wa + (wb - wa) * t;
    Vector4 clip = viewProjection_ * Vector4(hit, 1.0f);
    // Written as a negated test so that NaN is refused along with points behind the view.
    if (!(clip.w > 0.0f)) return false;
    *canvasPoint = Vector2(la + d * t);
    if (depth) *depth = clip.w;
    return true;
}

bool Canvas::CanvasToScreenPoint(Vector2 canvasPoint, Vector2* screen, float* depth) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    if (renderMode_ == RenderMode::ScreenSpaceOverlay) {
        *screen = (canvasPoint - rt->rect().position()) * scaleFactor();
        if (depth) *depth = 0.0f;
        return true;
    }
    if (!hasViewProjection_) return false;
    Vector3 world = transform()->TransformPoint(Vector3(canvasPoint, 0.0f));
    Vector4 clip = viewProjection_ * Vector4(world, 1.0f);
    if (!(clip.w > 0.0f)) return false;
    Vector2 ndc = Vector2(clip) / clip.w;
    *screen = (ndc * 0.5f + Vector2(0.5f)) * ScreenSize();
    if (depth) *depth = clip.w;
    return true;
}

bool Canvas::IsVisible(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    bool under = false;
    for (Transform* t = go->transform(); t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (UiKindOf(c.get()) & kUiCanvas) {
                // One disabled canvas anywhere up the chain hides the object, even when a nearer
                // canvas is enabled. The walk therefore goes on to the root instead of stopping at
                // the first canvas.
                if (!c->enabled()) return false;
                under = true;
            }
    return under;
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    struct Entry {
        Canvas* canvas;
        bool overlay;
        float depth;
    };
    std::vector<Entry> entries;
    for (auto& ref : Registry().canvases) {
        Canvas* c = ref.Get();
        if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        Entry e{c, c->renderMode() == RenderMode::ScreenSpaceOverlay, 0.0f};
        // A world canvas with no matrix yet keeps depth 0 and still takes part in the sort.
        if (!e.overlay && c->hasViewProjection()) {
            Vector4 clip = c->viewProjection() * Vector4(c->transform()->position(), 1.0f);
            e.depth = clip.w;
        }
        entries.push_back(e);
    }
    // World canvases first (far before near), overlays over them; then by sorting order; ties by age.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Sorting order outranks depth: a world canvas of order 1 at depth 20 draws after one of
        // order 0 at depth 3. The instance ID settles the remaining ties, as std::sort does not
        // keep equal entries in their former order.
        if (a.overlay != b.overlay) return !a.overlay;
        if (a.canvas->sortingOrder() != b.canvas->sortingOrder())
            return a.canvas->sortingOrder() < b.canvas->sortingOrder();
        if (!a.overlay && a.depth != b.depth) return a.depth > b.depth;
        return a.canvas->GetInstanceID() < b.canvas->GetInstanceID();
    });
    std::vector<Canvas*> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(e.canvas);
    return out;
}

void CanvasScaler::SetReferenceResolution(Vector2 r) {
    // Zero, negative and NaN sizes are refused and the old value stays, because ScaleFor divides
    // by both and takes logarithms.
    if (!(r.x > 0.0f) || !(r.y > 0.0f)) {
        Log::Warning(Str("CanvasScaler: reference resolution ", r.x, "x", r.y, " refused"));
        return;
    }
    reference_ = r;
}

void CanvasScaler::SetConstantScaleFactor(float f) {
    if (!(f > 0.0f) || !std::isfinite(f)) {
        Log::Warning(Str("CanvasScaler: scale factor ", f, " refused"));
        return;
    }
    constant_ = f;
}

float CanvasScaler::ScaleFor(Vector2 screen) const {
    if (mode_ == ScaleMode::ConstantPixelSize) return constant_;
    // A screen without area has no usable logarithm, so it gets a neutral scale.
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) return 1.0f;
    // Blending logarithms gives a geometric mean of the two ratios. A 3840x1080 screen against
    // 1920x1080 has ratios 2 and 1: match 0 gives 2, match 1 gives 1, and 0.5 gives about 1.41.
    float logW = std::log(screen.x / reference_.x), logH = std::log(screen.y / reference_.y);
    return std::exp(logW + (logH - logW) * match_);
}

} // namespace engine
