/*
 * Keeps a pulsing image over the control the player should use. Target picks that control; Follow
 * converts its canvas position into one relative to the hand's parent. OnEnable and LateUpdate
 * both run Follow, so the hand is placed on enabling and then tracks layout changes.
 */
#include "game/ui/TutorialHand.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "game/world/Product_Pets_Furniture.h"
#include "game/world/SlotsItems.h"

#include <cmath>

namespace Tovanix {

namespace {

engine::Vector2 Centre(const engine::RectTransform& r) {
    auto c = r.GetCanvasCorners();
    return (c[0] + c[2]) * 0.5f;
}

engine::Vector2 BottomLeft(const engine::RectTransform& r) { return r.GetCanvasCorners()[0]; }

} // namespace

// Setting tileType makes the targets list irrelevant: with no matching tile on show the result is
// null, without falling back to the list.
engine::RectTransform* TutorialHand::Target() const {
    if (tileType != GoodsType::Null) {
        Product_Pets_Furniture* p = Product_Pets_Furniture::Current();
        if (!p) return nullptr;
        for (const auto& t : p->listSlotsItems) {
            SlotsItems* tile = t.Get();
            if (!tile || tile->goodsType != tileType || !tile->btnPrice) continue;
            engine::GameObject* go = tile->btnPrice->gameObject();
            return go->activeInHierarchy() ? engine::RectTransform::Of(go) : nullptr;
        }
        return nullptr;
    }
    for (const auto& t : targets)
        if (engine::RectTransform* r = t.Get(); r && r->gameObject()->activeInHierarchy()) return r;
    return nullptr;
}

void TutorialHand::Follow() {
    engine::RectTransform* self = engine::RectTransform::Of(gameObject());
    engine::RectTransform* parent = self ? self->parentRect() : nullptr;
    engine::RectTransform* target = Target();
    // Switches the image, not the object: an inactive object would get no LateUpdate and could not
    // reappear.
    if (auto* img = image.Get()) img->SetEnabled(target != nullptr);
    if (!self || !parent || !target) return;
    // Both anchors sit at the parent's bottom-left corner, hence the subtraction of that corner
    // below.
    self->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    self->SetAnchoredPosition(Centre(*target) - BottomLeft(*parent) + offset);
    const float phase = engine::Time::unscaledTime() * kPulseHz * 2.0f * 3.14159265f;
    // The sine term runs from 0 to 2, so the scale swings between 1.0 and 1.12.
    const float s = 1.0f + kPulse * 0.5f * (1.0f + std::sin(phase));
    transform()->SetLocalScale({s, s, 1.0f});
}

void TutorialHand::OnEnable() { Follow(); }

void TutorialHand::LateUpdate() { Follow(); }

} // namespace Tovanix
