#pragma once
// The UI toolkit in one include, and a few builders for scenes and tests.
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTest.h"
#include "engine/ui/UiTree.h"

#include <string>

namespace engine {

class Ui {
public:
    // A root canvas; an overlay one gets a scaler for the 1920x1080 reference.
    static GameObject* CreateCanvas(std::string name, RenderMode mode = RenderMode::ScreenSpaceOverlay,
                                    int sortingOrder = 0);
    // An element under `parent`, anchored and pivoted at its parent's centre.
    static GameObject* CreateElement(std::string name, Transform* parent, Vector2 anchoredPosition = Vector2(0.0f),
                                     Vector2 size = Vector2(100.0f));
    template <class T>
    static T* Create(std::string name, Transform* parent, Vector2 anchoredPosition = Vector2(0.0f),
                     Vector2 size = Vector2(100.0f)) {
        return CreateElement(std::move(name), parent, anchoredPosition, size)->AddComponent<T>();
    }
    // An image with a button on it.
    static Button* CreateButton(std::string name, Transform* parent, Vector2 anchoredPosition = Vector2(0.0f),
                                Vector2 size = Vector2(160.0f, 60.0f), std::string sprite = {});
};

} // namespace engine
