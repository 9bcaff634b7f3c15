#include "scenes/SceneKit.h"

#include "engine/Transform.h"
#include "engine/ui/Canvas.h"

namespace scenes::kit {

using namespace engine;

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

Vector4 Hex(unsigned rgb, float a) {
    return Vector4(float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, a);
}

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
    t->SetRaycastTarget(false);
    return t;
}

Button* LabelButton(const std::string& name, Transform* parent, const std::string& text, Vector4 color, Vector2 size,
                    int fontSize, const std::string& sprite) {
    Button* b = Ui::CreateButton(name, parent, {}, size, sprite);
    b->GetComponent<Image>()->SetColor(color);
    Text* t = Label("Label", b->transform(), text, fontSize, TextAnchor::MiddleCenter);
    t->SetBold(true);
    t->rectTransform()->Stretch();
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
    go->transform()->SetLocalScale(Vector3(0.01f));
    go->GetComponent<RectTransform>()->SetSizeDelta(size);
    return go;
}

} // namespace scenes::kit
