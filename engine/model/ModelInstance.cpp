/*
 * Turns the state of the Animator on the same object into local transforms for a model's joints.
 * Enabled instances list themselves in an engine system, and PoseAll walks that list and calls
 * ApplyPose on the active ones. ApplyPose has ComputePose build a whole pose by node index, then
 * writes just the animated nodes. Bind must have supplied the model and its node objects first;
 * until then posing does nothing.
 */
#include "engine/model/ModelInstance.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/model/Model.h"

#include <algorithm>

namespace engine {
namespace {

class ModelInstanceSystem final : public EngineSystem {
public:
    std::vector<Ref<ModelInstance>> instances;
};

} // namespace

void ModelInstance::Bind(std::shared_ptr<const Model> model, std::vector<Ref<Transform>> nodes) {
    model_ = std::move(model);
    nodes_ = std::move(nodes);
}

Transform* ModelInstance::node(int index) const {
    // The -1 that Model::FindNode gives for an unknown name fails this range check, so FindNode
    // above all returns null for it.
    return index >= 0 && std::size_t(index) < nodes_.size() ? nodes_[std::size_t(index)].Get() : nullptr;
}

Transform* ModelInstance::FindNode(std::string_view name) const {
    return model_ ? node(model_->FindNode(name)) : nullptr;
}

// Needs a non-null model_, which ComputePose checks first. On false, pose is left as the caller
// filled it.
bool ModelInstance::SampleState(const std::string& state, double normalizedTime, std::vector<JointPose>& pose) const {
    const AnimationClip* clip = model_->FindClip(state);
    if (!clip) {
        // The key is kept on the shared model, so state "eat" is logged once as "noclip:eat",
        // however many figures use it.
        if (model_->FirstTime("noclip:" + state))
            Log::Warning(Str("model ", model_->label(), ": no clip for state '", state, "'; it holds the rest pose"));
        return false;
    }
    // The animator's state says whether it loops: a game controller may differ from the file.
    bool loop = clip->loop;
    if (const Animator* a = GetComponent<Animator>(); a && a->controller()) {
        int i = a->controller()->FindState(state);
        // A state the controller lacks gives -1 and keeps the clip's own flag.
        if (i >= 0) loop = a->controller()->states[std::size_t(i)].loop;
    }
    clip->Sample(clip->TimeAt(normalizedTime, loop), loop, pose);
    return true;
}

void ModelInstance::ComputePose(std::vector<JointPose>& out) const {
    out.clear();
    if (!model_) return;
    // Starting from the rest pose gives every early return below a full, valid result.
    out = model_->restPose();
    const Animator* a = GetComponent<Animator>();
    if (!a) return;
    const std::string& state = a->GetCurrentStateName();
    if (state.empty()) return;
    SampleState(state, a->normalizedTime(), out);
    if (!a->IsInTransition() || a->GetPreviousStateName().empty()) return;
    // This scratch member is written despite const, so calls on one instance must not overlap.
    previous_ = model_->restPose();
    SampleState(a->GetPreviousStateName(), a->previousNormalizedTime(), previous_);
    BlendPoses(previous_, out, a->transitionProgress(), out);
}

void ModelInstance::ApplyPose() {
    if (!model_ || model_->animatedNodes().empty()) return;
    // A figure whose joints are all switched off (a customer's other bodies) is not drawn, and a
    // pose is only ever for drawing.
    const auto shown = [](const Ref<Transform>& n) {
        const Transform* t = n.Get();
        return t && t->gameObject()->activeInHierarchy();
    };
    // One active animated joint is enough to pose the whole figure.
    if (std::none_of(model_->animatedNodes().begin(), model_->animatedNodes().end(),
                     [&](int j) { return std::size_t(j) < nodes_.size() && shown(nodes_[std::size_t(j)]); }))
        return;
    ComputePose(current_);
    // Equal sizes make one index valid for both the pose and nodes_ in the loop below.
    if (current_.size() != nodes_.size()) return;
    for (int j : model_->animatedNodes()) {
        Transform* t = nodes_[std::size_t(j)].Get();
        // A joint object may have been destroyed since Bind; the others still move.
        if (!t) continue;
        const JointPose& p = current_[std::size_t(j)];
        t->SetLocalPosition(p.position);
        t->SetLocalRotation(p.rotation);
        t->SetLocalScale(p.scale);
    }
}

void ModelInstance::PoseAll() {
    Engine* e = Engine::Current();
    auto* sys = e ? e->GetSystem<ModelInstanceSystem>() : nullptr;
    if (!sys) return;
    for (const Ref<ModelInstance>& r : sys->instances)
        if (ModelInstance* m = r.Get(); m && m->isActiveAndEnabled()) m->ApplyPose();
}

void ModelInstance::OnEnable() {
    Engine::Current()->GetOrCreateSystem<ModelInstanceSystem>().instances.emplace_back(this);
}

void ModelInstance::OnDisable() {
    Engine* e = Engine::Current();
    auto* sys = e ? e->GetSystem<ModelInstanceSystem>() : nullptr;
    if (!sys) return;
    // Also drops entries whose instance is already gone.
    std::erase_if(sys->instances, [this](const Ref<ModelInstance>& r) { return !r || r.Get() == this; });
}

} // namespace engine
