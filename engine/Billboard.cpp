/*
 * Turns registered billboards to the main camera. OnEnable adds a reference to a list owned by an
 * engine system and OnDisable removes it; after LateUpdate the system runs FaceAll, which picks
 * the camera once and turns each active entry according to its mode.
 */
#include "engine/Billboard.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <algorithm>

namespace engine {
namespace {

class BillboardSystem final : public EngineSystem {
public:
    std::vector<Ref<Billboard>> billboards;
    void OnAfterLateUpdate() override { Billboard::FaceAll(); }
};

BillboardSystem& Registry() { return Engine::Current()->GetOrCreateSystem<BillboardSystem>(); }

} // namespace

void Billboard::Face(const Camera& camera) {
    Transform* t = transform();
    const Transform* cam = camera.transform();
    switch (mode_) {
    case Mode::ViewAligned: t->SetRotation(cam->rotation()); break;
    case Mode::FaceCamera: {
        Vector3 d = t->position() - cam->position();
        // An object sitting on the camera gives no direction to look along, so it keeps its old
        // rotation.
        if (SqrMagnitude(d) > 1e-10f) t->SetRotation(Quat::LookRotation(d, cam->up()));
        break;
    }
    case Mode::Upright: {
        Vector3 d = t->position() - cam->position();
        // Without the height difference the object stays vertical; a camera straight overhead
        // leaves a zero vector and changes nothing.
        d.y = 0.0f;
        if (SqrMagnitude(d) > 1e-10f) t->SetRotation(Quat::LookRotation(d, Vec3::up));
        break;
    }
    }
}

void Billboard::FaceAll() {
    Camera* camera = Camera::main();
    if (!camera) return;
    for (auto& ref : Registry().billboards)
        if (Billboard* b = ref.Get(); b && b->isActiveAndEnabled()) b->Face(*camera);
}

void Billboard::OnEnable() { Registry().billboards.emplace_back(this); }

void Billboard::OnDisable() {
    auto& list = Registry().billboards;
    list.erase(
        std::remove_if(list.begin(), list.end(), [this](const Ref<Billboard>& b) { return !b || b.Get() == this; }),
        list.end());
}

} // namespace engine
