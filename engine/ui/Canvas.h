#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

#include <vector>

namespace engine {

class GameObject;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

// The root of a UI tree. An overlay canvas covers the screen (its size is the screen divided by
// its scale factor) and draws over everything; a world canvas sits in the 3D world at its
// Transform and is seen through the view-projection matrix it is given. Canvases draw by
// sortingOrder, world ones first. A disabled Canvas hides its whole tree, nested ones too.
class Canvas final : public Component {
    ENGINE_COMPONENT(Canvas)

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // For a world canvas: the camera's view-projection (world to clip space). The screen size
    // comes from engine::Screen.
    void SetViewProjection(const Matrix4& viewProjection);
    bool hasViewProjection() const { return hasViewProjection_; }
    const Matrix4& viewProjection() const { return viewProjection_; }

    // Canvas units to screen pixels: the scaler's on an overlay canvas, 1 otherwise.
    float scaleFactor() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;

    // Between screen pixels and this canvas's space (its local space, in canvas units). A
    // world canvas also reports the view depth of the point. False when the point cannot be
    // mapped (no view, seen edge-on, behind the view).
    bool ScreenToCanvasPoint(Vector2 screen, Vector2* canvasPoint, float* depth = nullptr) const;
    bool CanvasToScreenPoint(Vector2 canvasPoint, Vector2* screen, float* depth = nullptr) const;

    // Active in the hierarchy and under at least one canvas, every canvas above it enabled.
    static bool IsVisible(const GameObject* go);
    // Root canvases on active objects, enabled, in drawing order (bottom first).
    static std::vector<Canvas*> RootCanvasesInDrawOrder();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    Matrix4 viewProjection_{1.0f};
    bool hasViewProjection_ = false;
};

// Scales an overlay canvas with the screen, matching a reference resolution by width, by
// height or between the two: scale = exp(lerp(log(w / refW), log(h / refH), match)).
class CanvasScaler final : public Component {
    ENGINE_COMPONENT(CanvasScaler)

    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode() const { return mode_; }
    void SetUiScaleMode(ScaleMode m) { mode_ = m; }
    Vector2 referenceResolution() const { return reference_; }
    void SetReferenceResolution(Vector2 r);
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m) { match_ = Mathf::Clamp01(m); }
    // The factor of ConstantPixelSize.
    float constantScaleFactor() const { return constant_; }
    void SetConstantScaleFactor(float f);

    float ScaleFor(Vector2 screenSize) const;

private:
    ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
    Vector2 reference_{1920.0f, 1080.0f};
    float match_ = 0.0f;
    float constant_ = 1.0f;
};

} // namespace engine
