#pragma once
// Small builders the scene code shares: coloured primitives, world canvases and the common HUD
// widgets. Everything is made with the engine's own objects; nothing here holds state.
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Renderer.h"
#include "engine/ui/Ui.h"

#include <string>

namespace scenes::kit {

// A primitive of `size` at local `position` under `parent` (the scene root when null).
engine::MeshRenderer* Mesh(const std::string& name, engine::PrimitiveMesh mesh, engine::Vector3 position,
                           engine::Vector3 size, engine::Vector4 color, engine::Transform* parent = nullptr);

// 0xRRGGBB as a colour.
engine::Vector4 Hex(unsigned rgb, float a = 1.0f);

engine::RectTransform* Place(engine::GameObject* go, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                             engine::Vector2 pivot, engine::Vector2 pos, engine::Vector2 size);
engine::Image* Panel(const std::string& name, engine::Transform* parent, engine::Vector4 color);
engine::Text* Label(const std::string& name, engine::Transform* parent, const std::string& text, int size,
                    engine::TextAnchor align, engine::Vector4 color = engine::Vector4(1.0f));
// A button with a centred bold label; `sprite` may be empty for a plain rectangle.
engine::Button* LabelButton(const std::string& name, engine::Transform* parent, const std::string& text,
                            engine::Vector4 color, engine::Vector2 size = {200, 64}, int fontSize = 26,
                            const std::string& sprite = {});

// A world canvas of `size` canvas units at 1 cm each.
engine::GameObject* WorldCanvas(const std::string& name, engine::Vector3 position, engine::Vector2 size,
                                engine::Transform* parent = nullptr);

} // namespace scenes::kit
