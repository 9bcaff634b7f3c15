#pragma once
#include "engine/Component.h"
#include "engine/Tween.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypes.h"

#include <string>

namespace engine {

class Canvas;
class RectTransform;

// Something drawn in a UI tree (an image or a text). Drawn colour = color() * tint() with the
// canvas groups' alpha on top; tint is the selectable's transition, kept apart so the game's
// own colour survives it. A raycast target takes pointer hits over its whole rectangle,
// whatever its alpha.
class Graphic : public Component, public Fadeable {
public:
    const Vector4& color() const { return color_; }
    void SetColor(const Vector4& c) { color_ = c; }
    float alpha() const override { return color_.a; }
    void SetAlpha(float a) override;
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }
    const Vector4& tint() const { return tint_; }
    void SetTint(const Vector4& t) { tint_ = t; }

    RectTransform* rectTransform() const;
    Canvas* canvas() const; // the root canvas
    // Active in the hierarchy, enabled, under enabled canvases only.
    bool IsVisible() const;

    void Awake() override;

private:
    Vector4 color_{1.0f};
    Vector4 tint_{1.0f};
    bool raycastTarget_ = true;
};

// A sprite (or a plain colour quad without one), optionally filled part way for bars and
// radial timers: any fillAmount below 1 shows that part of it.
class Image final : public Graphic {
    ENGINE_COMPONENT(Image)

    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    enum FillOrigin { Left = 0, Right = 1, Bottom = 0, Top = 1 };

    // Empty: no sprite. Any other name resolves through Sprites (never to nothing).
    const std::string& spriteName() const { return spriteName_; }
    void SetSprite(std::string name);
    void SetSprite(SpritePtr sprite);
    SpritePtr sprite() const;
    // The selectable's sprite swap shows this one instead while set (empty clears it).
    void SetOverrideSprite(std::string name);
    const std::string& overrideSpriteName() const { return overrideName_; }
    // What is drawn: the override, else the sprite.
    SpritePtr activeSprite() const;

    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v) { fillClockwise_ = v; }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount); // clamped to 0..1
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }

    // The rectangle takes the sprite's pixel size.
    void SetNativeSize();

private:
    std::string spriteName_;
    mutable SpritePtr sprite_;
    std::string overrideName_;
    mutable SpritePtr override_;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.0f;
    bool preserveAspect_ = false;
};

} // namespace engine
