/*
 * Builds ready-made UI objects by creating a GameObject and adding its components in turn.
 * CreateButton builds on CreateElement, so placement and size are set in one place.
 */
#include "engine/ui/Ui.h"

#include "engine/GameObject.h"

namespace engine {

GameObject* Ui::CreateCanvas(std::string name, RenderMode mode, int sortingOrder) {
    GameObject* go = GameObject::Create(std::move(name));
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetRenderMode(mode);
    canvas->SetSortingOrder(sortingOrder);
    // Canvases in other render modes get no scaler; a caller that wants one adds it.
    if (mode == RenderMode::ScreenSpaceOverlay) go->AddComponent<CanvasScaler>();
    return go;
}

GameObject* Ui::CreateElement(std::string name, Transform* parent, Vector2 anchoredPosition, Vector2 size) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchoredPosition(anchoredPosition);
    rt->SetSizeDelta(size);
    return go;
}

Button* Ui::CreateButton(std::string name, Transform* parent, Vector2 anchoredPosition, Vector2 size,
                         std::string sprite) {
    GameObject* go = CreateElement(std::move(name), parent, anchoredPosition, size);
    // The image sits on the button's own object, where a Selectable looks for its target graphic
    // by default, so the state tints show without further setup.
    go->AddComponent<Image>()->SetSprite(std::move(sprite));
    return go->AddComponent<Button>();
}

} // namespace engine
