#pragma once
// Small builders the scene code shares: coloured primitives, world canvases and the common HUD
// widgets, and the images every scene draws with. Everything is made with the engine's own objects;
// nothing here holds state.
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Renderer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Ui.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scenes::kit {

// A primitive of `size` at local `position` under `parent` (the scene root when null).
engine::MeshRenderer* Mesh(const std::string& name, engine::PrimitiveMesh mesh, engine::Vector3 position,
                           engine::Vector3 size, engine::Vector4 color, engine::Transform* parent = nullptr);

// 0xRRGGBB as a colour.
engine::Vector4 Hex(unsigned rgb, float a = 1.0f);

// The popup panels' palette, one for every panel so they read as one game.
struct PopupColours {
    engine::Vector4 card, row, caption, green, red, blue, gold, grey, title;
};
const PopupColours& Popup();

// A figure of `file` in `variant` under `parent`, drawn at `size`, posed by `poser`'s animator: its own
// animator and pose step stay off and a pose step bound to its joints sits on `poser`.
engine::GameObject* PosedFigure(const std::string& file, engine::Vector3 size, const std::string& name,
                                engine::Transform* parent, const char* variant, engine::GameObject* poser);

engine::RectTransform* Place(engine::GameObject* go, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                             engine::Vector2 pivot, engine::Vector2 pos, engine::Vector2 size);
engine::Image* Panel(const std::string& name, engine::Transform* parent, engine::Vector4 color);
engine::Text* Label(const std::string& name, engine::Transform* parent, const std::string& text, int size,
                    engine::TextAnchor align, engine::Vector4 color = engine::Vector4(1.0f));
// A button with a centred bold label; `sprite` may be empty for a plain rectangle.
engine::Button* LabelButton(const std::string& name, engine::Transform* parent, const std::string& text,
                            engine::Vector4 color, engine::Vector2 size = {200, 64}, int fontSize = 26,
                            const std::string& sprite = {});

// Popup pieces, centred on their parent at `pos`: a text, a card (plain or with `sprite`) and a
// pill button.
inline constexpr engine::Vector2 kCentred{0.5f, 0.5f};
engine::Text* At(engine::Text* t, engine::Vector2 pos, engine::Vector2 size);
engine::Image* Card(const std::string& name, engine::Transform* parent, engine::Vector2 pos, engine::Vector2 size,
                    engine::Vector4 colour, const std::string& sprite = {});
engine::Button* CentredButton(const std::string& name, engine::Transform* parent, const std::string& text,
                              engine::Vector4 colour, engine::Vector2 pos, engine::Vector2 size, int font);

// A world canvas of `size` canvas units at 1 cm each.
engine::GameObject* WorldCanvas(const std::string& name, engine::Vector3 position, engine::Vector2 size,
                                engine::Transform* parent = nullptr);

// --- the look every scene shares ------------------------------------------------------------
//
// Images made in code, registered under these names by RegisterSprites():
//   UI:       Kit_Pill (button), Kit_Knob (disc), Kit_Ring, Kit_Coin, Kit_Bolt (energy), Kit_Star
//             (level), Kit_Clock, Kit_Paw
//   surfaces: Tex_Tiles (0.5 m floor tiles at a 2 m repeat), Tex_WallTrim (skirting and rail over
//             one wall height), Tex_Wood (planks), Tex_Cardboard, Tex_Paving, Tex_Grass,
//             Tex_Ceiling, Tex_Facade (a city front: its alpha marks the windows lit at night)
// Surfaces are near white: the material's colour tints them.
void RegisterSprites();

// Puts `texture` on the renderer, repeating every `tile` metres (0: once per face).
engine::MeshRenderer* Textured(engine::MeshRenderer* r, const std::string& texture, float tile);

// A small RGBA image painted in code, rows from the top.
class Painter {
public:
    Painter(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }
    // Blends `c` over the pixel with coverage `a`.
    void Blend(int x, int y, engine::Vector4 c, float a = 1.0f);
    void Set(int x, int y, engine::Vector4 c);
    void Fill(engine::Vector4 c);
    void Rect(float x0, float y0, float x1, float y1, engine::Vector4 c);
    void Disc(float cx, float cy, float r, engine::Vector4 c);
    void Ring(float cx, float cy, float r, float thickness, engine::Vector4 c);
    void RoundRect(float x0, float y0, float x1, float y1, float r, engine::Vector4 c);
    // A filled polygon, anti-aliased by 4x4 samples a pixel.
    void Polygon(const std::vector<engine::Vector2>& points, engine::Vector4 c);
    // A thick line with round ends.
    void Line(engine::Vector2 a, engine::Vector2 b, float thickness, engine::Vector4 c);
    engine::SpritePtr Make(std::string name) const;

private:
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

// A steady pseudo-random value in 0..1 for integer coordinates.
float Noise(int x, int y, unsigned seed = 0);

} // namespace scenes::kit
