#pragma once
// Walking the UI trees: what is drawn, in which order, and what a screen point hits.
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiTypes.h"

#include <vector>

namespace engine {

class Canvas;
class Graphic;

struct UiDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;      // the root canvas
    glm::mat3 canvasFromLocal{1.0f};
    Rect rect;                     // the graphic's rectangle, local space
    GroupState group;              // the canvas groups above it, combined
    bool clipped = false;          // by a RectMask above it
    Rect clip;                     // canvas space, when clipped
};

class UiTree {
public:
    // Every enabled graphic on an active object of an enabled root canvas, bottom first:
    // canvases in their order, then each tree depth first, parents before children, earlier
    // siblings before later ones. Layout groups are applied on the way down.
    static std::vector<UiDrawItem> CollectDrawList();

    // The topmost raycast target under a screen point whose canvas groups all block raycasts.
    // Alpha and interactability do not matter.
    static RaycastResult Raycast(Vector2 screen);
    static RaycastResult Raycast(Vector2 screen, const std::vector<UiDrawItem>& drawList);
};

} // namespace engine
