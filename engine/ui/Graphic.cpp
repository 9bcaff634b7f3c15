/*
 * Holds the guarded setters and lazy sprite lookups behind drawable UI components. Setting a
 * sprite by name only records the name and drops the cached pointer; the lookup through Sprites
 * waits until sprite() or activeSprite() is read, and its result is kept in mutable fields.
 * SetFillOrigin checks against the fill method set at that moment, so the method has to be chosen
 * before an origin of 2 or 3.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

void Graphic::SetAlpha(float a) {
    if (!std::isfinite(a)) {
        Log::Warning(Str(TypeName(), " ", name(), ": alpha ", a, " refused"));
        return;
    }
    color_.a = a;
}

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->rootCanvas() : nullptr;
}

bool Graphic::IsVisible() const { return enabled() && Canvas::IsVisible(gameObject()); }

void Graphic::Awake() {
    if (!rectTransform()) gameObject()->AddComponent<RectTransform>();
}

void Image::SetSprite(std::string name) {
    // A sprite given as a pointer also survives a later call with its own name, because the cache
    // is already filled.
    if (name == spriteName_ && (sprite_ || name.empty())) return;
    spriteName_ = std::move(name);
    sprite_ = nullptr;
}

void Image::SetSprite(SpritePtr sprite) {
    // The name has to be read before the pointer is moved from.
    spriteName_ = sprite ? sprite->name : std::string();
    sprite_ = std::move(sprite);
}

SpritePtr Image::sprite() const {
    if (!sprite_ && !spriteName_.empty()) sprite_ = Sprites::Get(spriteName_);
    return sprite_;
}

void Image::SetOverrideSprite(std::string name) {
    if (name == overrideName_) return;
    overrideName_ = std::move(name);
    override_ = nullptr;
}

SpritePtr Image::activeSprite() const {
    if (!overrideName_.empty()) {
        if (!override_) override_ = Sprites::Get(overrideName_);
        return override_;
    }
    return sprite();
}

void Image::SetFillOrigin(int origin) {
    int limit = fillMethod_ == FillMethod::Radial360 ? 3 : 1;
    if (origin < 0 || origin > limit) {
        Log::Warning(Str("Image ", name(), ": fill origin ", origin, " is out of range; 0 is used"));
        origin = 0;
    }
    fillOrigin_ = origin;
}

void Image::SetFillAmount(float amount) {
    // Only NaN is turned away here; an infinite amount goes on to the clamp.
    if (std::isnan(amount)) {
        Log::Warning(Str("Image ", name(), ": fill amount NaN refused"));
        return;
    }
    fillAmount_ = Mathf::Clamp01(amount);
}

void Image::SetNativeSize() {
    SpritePtr s = activeSprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    // The anchors close onto their lower corner so the size is the sprite's, wherever it sits.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(s->size());
}

} // namespace engine
