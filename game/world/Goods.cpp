/*
 * Seats a stock unit on a slot point and gives access to its model and outline.
 */
#include "game/world/Goods.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"

namespace Tovanix {

engine::GameObject* Goods::model() const {
    if (transform()->childCount() == 0) return nullptr;
    return transform()->GetChild(0)->gameObject();
}

// A null point leaves the unit with its old parent and place, with a warning logged. The
// GameObject overload passes null through to here.
void Goods::ResetPos(engine::Transform* point) {
    if (!point) {
        engine::Log::Warning(engine::Str("Goods '", name(), "': no point to sit on; left where it is"));
        return;
    }
    engine::Transform* t = transform();
    t->SetParent(point, false);
    t->SetLocalPosition(engine::Vector3(0.0f));
    t->SetLocalRotation(engine::Quat::Identity());
    t->SetLocalScale(engine::Vector3(1.0f));
}

void Goods::ResetPos(engine::GameObject* point) { ResetPos(point ? point->transform() : nullptr); }

void Goods::SetOutline(bool on) {
    if (outlinable) outlinable->outline = on;
}

} // namespace Tovanix
