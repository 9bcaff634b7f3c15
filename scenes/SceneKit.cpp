/*
 * Shared building blocks for the scenes: helpers that create meshes, UI elements and world
 * canvases, and a small software painter. Painter draws anti-aliased shapes into an RGBA byte
 * buffer, and Make turns that buffer into a sprite. RegisterSprites uses it to paint the common
 * icons and surface textures on parallel threads, and returns once they are registered under their
 * Kit_ and Tex_ names. Other code refers to them by those names, so it has to run before they are
 * drawn. In painted images y grows downwards.
 */
#include "scenes/SceneKit.h"

#include "engine/Animator.h"
#include "engine/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

namespace scenes::kit {

using namespace engine;

// Without a parent the object is created on its own, and position is then its place in the scene.
// Size goes to the renderer and not to the transform's scale, so children hung from the mesh are
// not stretched by it.
MeshRenderer* Mesh(const std::string& name, PrimitiveMesh mesh, Vector3 position, Vector3 size, Vector4 color,
                   Transform* parent) {
    GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
    go->transform()->SetLocalPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->size = size;
    r->material.color = color;
    return r;
}

// Red is in the highest of the three bytes: 0xFF8000 gives 1, 0.502 and 0. Bits above the 24 are
// ignored, so alpha comes from its own argument.
Vector4 Hex(unsigned rgb, float a) {
    return Vector4(float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, a);
}

// Built on the first call and shared from then on. The values are given by position, so their
// order has to follow the members of PopupColours.
const PopupColours& Popup() {
    static const PopupColours colours{Hex(0x1E2533), Hex(0x283142), Hex(0xA8B3C4), Hex(0x5CC66A), Hex(0xE8553D),
                                      Hex(0x3D8BE8), Hex(0xF2B134), Hex(0x5A6478), Hex(0xFFE08A)};
    return colours;
}

// Creates a figure whose joints are driven from another object. The figure's own Animator and
// ModelInstance are switched off, and poser gets a ModelInstance bound to the figure's joints, so
// there is one driver instead of two competing for the same transforms. When the figure has a
// ModelInstance with a model, poser must not be null.
GameObject* PosedFigure(const std::string& file, Vector3 size, const std::string& name, Transform* parent,
                        const char* variant, GameObject* poser) {
    auto model = Model::Load(file, size);
    GameObject* figure = model->Instantiate(name, parent, variant);
    if (auto* a = figure->GetComponent<Animator>()) a->SetEnabled(false);
    if (auto* m = figure->GetComponent<ModelInstance>()) {
        m->SetEnabled(false);
        if (m->model()) {
            std::vector<Ref<Transform>> joints;
            // Joints are collected in the model's node order, so index n in the list means node n.
            for (int n = 0; n < int(m->model()->nodes().size()); ++n) joints.emplace_back(m->node(n));
            poser->AddComponent<ModelInstance>()->Bind(m->model(), std::move(joints));
        }
    }
    return figure;
}

// go must already carry a RectTransform. It is returned so the caller can go on adjusting it.
RectTransform* Place(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 pos, Vector2 size) {
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

Image* Panel(const std::string& name, Transform* parent, Vector4 color) {
    auto* img = Ui::Create<Image>(name, parent);
    img->SetColor(color);
    return img;
}

Text* Label(const std::string& name, Transform* parent, const std::string& text, int size, TextAnchor align,
            Vector4 color) {
    auto* t = Ui::Create<Text>(name, parent);
    t->SetText(text);
    t->SetFontSize(size);
    t->SetAlignment(align);
    t->SetColor(color);
    // Text often lies over a button, and with raycasts on it would take the clicks meant for it.
    t->SetRaycastTarget(false);
    return t;
}

Button* LabelButton(const std::string& name, Transform* parent, const std::string& text, Vector4 color, Vector2 size,
                    int fontSize, const std::string& sprite) {
    Button* b = Ui::CreateButton(name, parent, {}, size, sprite);
    b->GetComponent<Image>()->SetColor(color);
    Text* t = Label("Label", b->transform(), text, fontSize, TextAnchor::MiddleCenter);
    t->SetBold(true);
    // Stretched over the button, the caption stays centred when a caller such as CentredButton
    // places the button again.
    t->rectTransform()->Stretch();
    return b;
}

// Centres anchors and pivot, so pos is the offset from the parent's centre to the text's. Returns
// the same text, so it can wrap a Label call.
Text* At(Text* t, Vector2 pos, Vector2 size) {
    Place(t->gameObject(), kCentred, kCentred, kCentred, pos, size);
    return t;
}

Image* Card(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, Vector4 colour,
            const std::string& sprite) {
    Image* card = Panel(name, parent, colour);
    // An empty name leaves the panel as a plain coloured rectangle.
    if (!sprite.empty()) card->SetSprite(sprite);
    Place(card->gameObject(), kCentred, kCentred, kCentred, pos, size);
    return card;
}

Button* CentredButton(const std::string& name, Transform* parent, const std::string& text, Vector4 colour,
                      Vector2 pos, Vector2 size, int font) {
    // The pill sprite is painted white, so colour alone decides how the button looks.
    Button* b = LabelButton(name, parent, text, colour, size, font, "Kit_Pill");
    Place(b->gameObject(), kCentred, kCentred, kCentred, pos, size);
    return b;
}

GameObject* WorldCanvas(const std::string& name, Vector3 position, Vector2 size, Transform* parent) {
    GameObject* go = nullptr;
    if (parent) {
        // Made in place, so a template's tag canvas stays part of the template.
        go = GameObject::Create(name, parent);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->SetRenderMode(RenderMode::WorldSpace);
    } else {
        go = Ui::CreateCanvas(name, RenderMode::WorldSpace);
    }
    go->transform()->SetLocalPosition(position);
    // One world unit is 100 canvas units, as long as the parent is not scaled: a size of (200, 50)
    // comes out 2 wide and 0.5 high.
    go->transform()->SetLocalScale(Vector3(0.01f));
    go->GetComponent<RectTransform>()->SetSizeDelta(size);
    return go;
}

} // namespace scenes::kit

namespace scenes::kit {

using namespace engine;

// --- painting -----------------------------------------------------------------------------------

Painter::Painter(int width, int height) : w_(width), h_(height), px_(std::size_t(width * height) * 4u, 0) {}

// Lays c over the pixel, with a as the share of the pixel the shape covers. Pixels outside the
// image are dropped here, which is why the shapes can loop past the borders without clipping.
void Painter::Blend(int x, int y, Vector4 c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0.0f) return;
    std::uint8_t* p = &px_[std::size_t(y * w_ + x) * 4u];
    float sa = Mathf::Clamp01(c.a * a), da = float(p[3]) / 255.0f, oa = sa + da * (1.0f - sa);
    for (int k = 0; k < 3; ++k) {
        float d = float(p[k]) / 255.0f;
        // The buffer keeps colour not multiplied by alpha, hence the division by the resulting
        // alpha oa, guarded for 0. White at half cover on an empty pixel gives sa = 0.5 and oa =
        // 0.5, so the colour stays full white and just the alpha drops, to 128. Soft edges
        // therefore get no dark fringe.
        float o = oa > 0.0f ? (c[k] * sa + d * da * (1.0f - sa)) / oa : 0.0f;
        p[k] = std::uint8_t(std::lround(Mathf::Clamp01(o) * 255.0f));
    }
    p[3] = std::uint8_t(std::lround(oa * 255.0f));
}

// Overwrites the pixel, alpha included, where Blend would mix. That makes it possible to store a
// colour with alpha 0, which Blend would skip.
void Painter::Set(int x, int y, Vector4 c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    std::uint8_t* p = &px_[std::size_t(y * w_ + x) * 4u];
    for (int k = 0; k < 4; ++k) p[k] = std::uint8_t(std::lround(Mathf::Clamp01(c[k]) * 255.0f));
}

void Painter::Fill(Vector4 c) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) Set(x, y, c);
}

void Painter::Rect(float x0, float y0, float x1, float y1, Vector4 c) {
    for (int y = int(std::floor(y0)); y < int(std::ceil(y1)); ++y)
        for (int x = int(std::floor(x0)); x < int(std::ceil(x1)); ++x) {
            float cx = std::min(float(x + 1), x1) - std::max(float(x), x0);
            float cy = std::min(float(y + 1), y1) - std::max(float(y), y0);
            Blend(x, y, c, Mathf::Clamp01(cx) * Mathf::Clamp01(cy));
        }
}

// Compares the pixel centre's distance with the radius, and the added 0.5 spreads the edge over
// one pixel: for r = 10, a distance of 9.5 gives 1, 10 gives 0.5 and 10.5 gives 0. The margin of 2
// keeps that soft edge inside the loop.
void Painter::Disc(float cx, float cy, float r, Vector4 c) {
    for (int y = int(cy - r - 2); y <= int(cy + r + 2); ++y)
        for (int x = int(cx - r - 2); x <= int(cx + r + 2); ++x) {
            float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            Blend(x, y, c, Mathf::Clamp01(r - d + 0.5f));
        }
}

// r is the outer radius and the thickness goes inwards: r = 46 with thickness 10 fills from 36 to
// 46. The smaller of the outer and inner cover wins, so both edges are soft.
void Painter::Ring(float cx, float cy, float r, float thickness, Vector4 c) {
    for (int y = int(cy - r - 2); y <= int(cy + r + 2); ++y)
        for (int x = int(cx - r - 2); x <= int(cx + r + 2); ++x) {
            float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            Blend(x, y, c, Mathf::Clamp01(std::min(r - d + 0.5f, d - (r - thickness) + 0.5f)));
        }
}

void Painter::RoundRect(float x0, float y0, float x1, float y1, float r, Vector4 c) {
    for (int y = int(y0) - 1; y <= int(y1) + 1; ++y)
        for (int x = int(x0) - 1; x <= int(x1) + 1; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // qx and qy measure how far the pixel centre lies beyond the inner rectangle, which is
            // the shape shrunk by r on each side. Half a pixel inside a straight side with r = 20,
            // qx is 19.5 and qy is 0, so d is -0.5 and cover is 1; half a pixel outside, d is 0.5
            // and cover is 0. In a corner both count, which gives the arc.
            float qx = std::max(std::max(x0 + r - px, px - (x1 - r)), 0.0f);
            float qy = std::max(std::max(y0 + r - py, py - (y1 - r)), 0.0f);
            float d = std::hypot(qx, qy) - r;
            float inside = std::min(std::min(px - x0, x1 - px), std::min(py - y0, y1 - py));
            // With both at zero the centre is at least r away from each side, so this second case
            // gives full cover for an r of 0.5 or more.
            float cover = (qx > 0.0f || qy > 0.0f) ? Mathf::Clamp01(0.5f - d) : Mathf::Clamp01(inside + 0.5f);
            Blend(x, y, c, cover);
        }
}

// The points form a closed outline, with the last joined to the first. Where the outline overlaps
// itself, the odd-even rule leaves a hole. Fewer than three points draw nothing.
void Painter::Polygon(const std::vector<Vector2>& pts, Vector4 c) {
    if (pts.size() < 3) return;
    Vector2 lo = pts[0], hi = pts[0];
    for (const Vector2& p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Sixteen samples a pixel, each inside when an odd number of edges cross its row to its right.
    // The crossings of a sample row are found once for the whole row.
    std::vector<float> crossings[4];
    for (int y = int(lo.y) - 1; y <= int(hi.y) + 1; ++y) {
        for (int sy = 0; sy < 4; ++sy) {
            // The four sample rows of a pixel lie at 0.125, 0.375, 0.625 and 0.875 of its height.
            const float ys = float(y) + (float(sy) + 0.5f) / 4.0f;
            crossings[sy].clear();
            for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const Vector2 &a = pts[i], &b = pts[j];
                // An edge counts when one end is above the row and the other is not. A corner
                // shared by two edges that pass through the row is thus counted once, and a level
                // edge is skipped, so the division never meets a zero height.
                if ((a.y > ys) != (b.y > ys)) crossings[sy].push_back((b.x - a.x) * (ys - a.y) / (b.y - a.y) + a.x);
            }
        }
        for (int x = int(lo.x) - 1; x <= int(hi.x) + 1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float xs = float(x) + (float(sx) + 0.5f) / 4.0f;
                    // In the triangle (8,4), (28,16), (8,28), the row at 16.125 crosses at 8 and
                    // about 27.8. A sample at 20 has one crossing to its right and is inside; one
                    // at 5 has two and is outside.
                    bool in = false;
                    for (float xc : crossings[sy])
                        if (xs < xc) in = !in;
                    if (in) ++hits;
                }
            Blend(x, y, c, float(hits) / 16.0f);
        }
    }
}

void Painter::Line(Vector2 a, Vector2 b, float thickness, Vector4 c) {
    const float r = thickness * 0.5f;
    Vector2 lo = glm::min(a, b) - Vector2(r + 2), hi = glm::max(a, b) + Vector2(r + 2);
    Vector2 ab = b - a;
    // The floor keeps the division below defined when a equals b; the result is then a round dot.
    float len2 = std::max(glm::dot(ab, ab), 1e-6f);
    for (int y = int(lo.y); y <= int(hi.y); ++y)
        for (int x = int(lo.x); x <= int(hi.x); ++x) {
            Vector2 p(float(x) + 0.5f, float(y) + 0.5f);
            // t is the nearest place on the segment, 0 at a and 1 at b. Clamping it makes
            // distances beyond the ends count from the end point, so the caps are round and reach
            // half the thickness further.
            float t = Mathf::Clamp01(glm::dot(p - a, ab) / len2);
            float d = glm::length(p - (a + ab * t));
            Blend(x, y, c, Mathf::Clamp01(r - d + 0.5f));
        }
}

// Copies the pixels, so the painter can go on drawing without changing the sprite. The sprite is
// not registered here; the caller does that.
SpritePtr Painter::Make(std::string name) const {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->width = w_;
    s->height = h_;
    s->pixels = px_;
    s->origin = Sprite::Origin::Code;
    return s;
}

// Hashes the coordinates to a value from 0 to 1, both included. There is no state, so the same
// arguments give the same texture on each run, and painting threads can call it together. Unsigned
// arithmetic wraps by definition, so the overflow in the products is intended. Callers divide x
// and y first to get larger blotches: x / 4 holds one value for four pixels.
float Noise(int x, int y, unsigned seed) {
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

// Returns the renderer it was given, so it can wrap the call that makes the mesh.
MeshRenderer* Textured(MeshRenderer* r, const std::string& texture, float tile) {
    r->material.texture = texture;
    r->material.textureTile = tile;
    return r;
}

// --- the sprites --------------------------------------------------------------------------------

namespace {

Vector4 Grey(float v, float a = 1.0f) { return Vector4(v, v, v, a); }

// Starts the jobs and returns without waiting; whoever owns the vector has to do that. The lambdas
// capture nothing, so they do not depend on this call's locals.
void RegisterUiSprites(std::vector<std::future<void>>& jobs) {
    jobs.push_back(std::async(std::launch::async, [] {
        Painter p(192, 64);
        // Inset by one pixel so the soft edge fits in the image.
        p.RoundRect(1, 1, 191, 63, 30, Vector4(1));
        Sprites::Register(p.Make("Kit_Pill"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        Painter p(64, 64);
        // A translucent shadow, larger and 2 pixels lower than the white knob, so it shows mostly
        // below it.
        p.Disc(32, 32, 30, Vector4(0.2f, 0.2f, 0.25f, 0.35f));
        p.Disc(32, 30, 27, Vector4(1));
        Sprites::Register(p.Make("Kit_Knob"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        Painter p(96, 96);
        p.Ring(48, 48, 46, 10, Vector4(1));
        Sprites::Register(p.Make("Kit_Ring"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        Painter p(96, 96); // a gold coin
        p.Disc(48, 48, 44, Vector4(0.80f, 0.55f, 0.10f, 1));
        p.Disc(48, 48, 38, Vector4(1.0f, 0.80f, 0.22f, 1));
        p.Disc(40, 38, 12, Vector4(1.0f, 0.93f, 0.60f, 0.8f));
        p.RoundRect(44, 24, 52, 72, 3, Vector4(0.80f, 0.55f, 0.10f, 1));
        Sprites::Register(p.Make("Kit_Coin"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        Painter p(96, 96); // a lightning bolt on a green disc
        p.Disc(48, 48, 44, Vector4(0.12f, 0.55f, 0.32f, 1));
        p.Disc(48, 48, 38, Vector4(0.30f, 0.80f, 0.50f, 1));
        p.Polygon({{56, 12}, {26, 54}, {46, 54}, {38, 86}, {70, 40}, {50, 40}, {60, 12}}, Vector4(1.0f, 0.95f, 0.55f, 1));
        Sprites::Register(p.Make("Kit_Bolt"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        Painter p(96, 96); // a star
        std::vector<Vector2> star;
        for (int i = 0; i < 10; ++i) {
            // Starts at -90 degrees, which is up because y grows downwards, and steps 36 degrees,
            // with odd points on the inner radius. Point 0 is (48, 7). The centre is at 51 because
            // the lower tips reach only about 36 below it, against 44 for the top one.
            float a = -Mathf::PI * 0.5f + float(i) * Mathf::PI / 5.0f;
            float r = i % 2 ? 19.0f : 44.0f;
            star.emplace_back(48.0f + std::cos(a) * r, 51.0f + std::sin(a) * r);
        }
        p.Polygon(star, Vector4(1.0f, 0.78f, 0.20f, 1));
        Sprites::Register(p.Make("Kit_Star"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        Painter p(96, 96); // a clock face
        p.Disc(48, 48, 44, Vector4(0.85f, 0.62f, 0.25f, 1));
        p.Disc(48, 48, 37, Vector4(1.0f, 0.97f, 0.90f, 1));
        for (int i = 0; i < 12; ++i) {
            float a = float(i) * Mathf::PI / 6.0f;
            Vector2 d(std::cos(a), std::sin(a));
            p.Line(Vector2(48) + d * 30.0f, Vector2(48) + d * 34.0f, 3, Vector4(0.35f, 0.3f, 0.28f, 1));
        }
        p.Line({48, 48}, {48, 22}, 6, Vector4(0.2f, 0.2f, 0.25f, 1));
        p.Line({48, 48}, {66, 56}, 5, Vector4(0.2f, 0.2f, 0.25f, 1));
        // The hub goes last to cover the joint of the hands.
        p.Disc(48, 48, 5, Vector4(0.85f, 0.3f, 0.25f, 1));
        Sprites::Register(p.Make("Kit_Clock"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        Painter p(128, 128); // a paw print
        Vector4 ink(1);
        p.Disc(64, 80, 30, ink);
        p.Disc(30, 44, 14, ink);
        p.Disc(52, 28, 14, ink);
        p.Disc(78, 28, 14, ink);
        p.Disc(99, 44, 14, ink);
        Sprites::Register(p.Make("Kit_Paw"));
    }));
}

// Like RegisterUiSprites, this just queues jobs. The pixels are written with Set, since each one
// is computed whole and nothing needs mixing.
void RegisterSurfaceSprites(std::vector<std::future<void>>& jobs) {
    jobs.push_back(std::async(std::launch::async, [] {
        // 4 x 4 tiles with grout; each tile a shade of its own.
        Painter p(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                int tx = x / 64, ty = y / 64, gx = x % 64, gy = y % 64;
                bool grout = gx < 2 || gy < 2;
                // Each tile gets its own shade from its index, with fine grain per pixel and a
                // checkerboard step of 0.04. The sum can reach 1.01, which Set clamps.
                float v = 0.93f + 0.05f * Noise(tx, ty, 7) + 0.03f * Noise(x, y, 1) - ((tx + ty) % 2) * 0.04f;
                if (gx < 4 || gy < 4) v -= 0.03f; // a bevel at each tile's edge
                p.Set(x, y, grout ? Grey(0.62f) : Grey(v));
            }
        Sprites::Register(p.Make("Tex_Tiles"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        // One wall height top to bottom: plain paint, a rail a third up, a dark skirting.
        Painter p(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                float v = 0.95f + 0.03f * Noise(x / 3, y / 3, 3);
                // The bands are applied in order and later ones win. The dark line at rows 242 and
                // 243 has to stay last, because it overwrites one row of the panels and one of the
                // skirting.
                if (y > 100 && y < 108) v = 0.86f;                // the upper edge of the panelling
                if (y >= 108 && y < 243) v -= (x % 64 < 2) ? 0.10f : 0.03f; // panels below the rail
                if (y >= 243) v = 0.42f + 0.04f * Noise(x, y, 4); // skirting
                if (y == 242 || y == 243) v = 0.30f;
                p.Set(x, y, Grey(v));
            }
        Sprites::Register(p.Make("Tex_WallTrim"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        // Planks across, with grain along them.
        Painter p(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                int plank = y / 32;
                // The phase moves slowly along x and fast across y, which draws the waves out into
                // streaks along the plank. The noise term shifts each plank's pattern so that
                // neighbours do not line up.
                float grain = std::sin((float(x) * 0.05f + float(y % 32) * 0.9f + Noise(plank, 0, 9) * 40.0f)) * 0.5f + 0.5f;
                float v = 0.78f + 0.12f * grain * (0.6f + 0.4f * Noise(x / 16, y, 5)) + 0.08f * Noise(plank, 1, 2);
                if (y % 32 < 2) v = 0.50f;
                // Multiplying by 97 staggers the joints: plank 0 ends at x = 0 and 1, plank 1 at
                // 159 and 160.
                if ((x + plank * 97) % 256 < 2) v = 0.55f; // plank ends
                p.Set(x, y, Grey(v));
            }
        Sprites::Register(p.Make("Tex_Wood"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        // Cardboard with a tape band down the middle and darker edges.
        Painter p(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                float v = 0.90f + 0.06f * Noise(x / 2, y / 2, 11);
                if (std::abs(x - 64) < 12) v = 1.0f;
                // Applied after the tape, so the tape's ends are darkened as well.
                if (x < 3 || y < 3 || x > 124 || y > 124) v *= 0.8f;
                p.Set(x, y, Grey(v));
            }
        Sprites::Register(p.Make("Tex_Cardboard"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        // Paving slabs, 2 x 2, laid in a bond.
        Painter p(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                int row = y / 128;
                // The second row is shifted by 64, half a slab, and wraps at 256 so the image
                // still repeats sideways. Its seams fall at x = 64 and 192 instead of 0 and 128.
                int sx = (x + row * 64) % 256;
                int slab = (sx / 128) + row * 2;
                bool seam = sx % 128 < 3 || y % 128 < 3;
                float v = 0.90f + 0.06f * Noise(slab, row, 13) + 0.05f * Noise(x / 2, y / 2, 14);
                p.Set(x, y, seam ? Grey(0.66f) : Grey(v));
            }
        Sprites::Register(p.Make("Tex_Paving"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        Painter p(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                float v = 0.80f + 0.12f * Noise(x, y, 21) + 0.08f * Noise(x / 8, y / 8, 22);
                // Red and blue are scaled down against green, which tints the noise.
                p.Set(x, y, Vector4(v * 0.95f, v, v * 0.9f, 1));
            }
        Sprites::Register(p.Make("Tex_Grass"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        // Ceiling panels in a light grid.
        Painter p(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                bool grid = x % 64 < 2 || y % 64 < 2;
                p.Set(x, y, Grey(grid ? 0.78f : 0.97f + 0.02f * Noise(x / 4, y / 4, 31)));
            }
        Sprites::Register(p.Make("Tex_Ceiling"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        // A city front, two bays by two floors: windows in a plain wall. The alpha is 1 on the
        // windows lit at night, 0 everywhere else.
        Painter p(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) p.Set(x, y, Grey(0.84f + 0.06f * Noise(x / 4, y / 4, 41), 0.0f));
        for (int fy = 0; fy < 2; ++fy)
            for (int bx = 0; bx < 2; ++bx) {
                // The choice hangs on bay and floor alone, so the same windows are lit on each
                // run.
                const bool lit = Noise(bx, fy, 43) < 0.7f;
                // A window is 72 wide, which leaves 28 of the 128-pixel bay on either side.
                const int x0 = bx * 128 + 28, y0 = fy * 128 + 30;
                const Vector4 glass = lit ? Vector4(0.42f, 0.50f, 0.60f, 1.0f) : Vector4(0.30f, 0.36f, 0.45f, 0.0f);
                for (int y = y0; y < y0 + 76; ++y)
                    for (int x = x0 - 4; x < x0 + 76; ++x) {
                        const int u = x - x0, v = y - y0;
                        // The sill is tested first because it sticks out 4 pixels past the window
                        // on both sides; above it, those columns are skipped and keep the wall.
                        // The frame is a 4-pixel border with a 3-pixel bar down the middle.
                        if (v >= 70) p.Set(x, y, Grey(0.70f, 0.0f)); // the sill
                        else if (u < 0 || u >= 72) continue;
                        else if (u < 4 || u >= 68 || v < 4 || v >= 66 || std::abs(u - 36) < 2)
                            p.Set(x, y, Vector4(0.55f, 0.55f, 0.58f, 0.0f)); // the frame
                        else p.Set(x, y, glass);
                    }
            }
        Sprites::Register(p.Make("Tex_Facade"));
    }));
}

} // namespace

// Sprites::Register is called from many threads at once here, so it has to cope with concurrent
// calls.
void RegisterSprites() {
    // Each image is painted on a thread of its own: together they are a good part of the store's
    // start, and none reads another.
    std::vector<std::future<void>> jobs;
    RegisterUiSprites(jobs);
    RegisterSurfaceSprites(jobs);
    // Waits for each image, and rethrows on this thread if painting one failed.
    for (std::future<void>& job : jobs) job.get();
}

} // namespace scenes::kit
