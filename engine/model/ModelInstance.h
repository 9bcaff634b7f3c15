#pragma once
// On the root of an instantiated model: which object stands for each of its nodes, and the
// step that turns the animator's state into the joints' local transforms.
//
// The Animator on the same object owns the state, its time, the cross-fades and the events;
// this only reads it. The pose is written just before a frame is drawn (the window's render
// step calls PoseAll), so a headless run never samples a clip and no game rule can come to
// depend on a joint's animated place. The clip of the current state is sampled at the state's
// normalized time (looping states wrap); during a cross-fade the outgoing state's pose is
// blended in by the fade's weight. A state without a clip holds the rest pose.
#include "engine/AnimationClip.h"
#include "engine/Component.h"

#include <memory>
#include <vector>

namespace engine {

class Model;
class Transform;

class ModelInstance final : public Component {
    ENGINE_COMPONENT(ModelInstance)

    const std::shared_ptr<const Model>& model() const { return model_; }
    // The object of node `index`, or null (out of range, or destroyed).
    Transform* node(int index) const;
    // The object of the first node called `name`, or null.
    Transform* FindNode(std::string_view name) const;

    // Samples the animator's state (and blends the outgoing one during a fade) into the joints.
    void ApplyPose();
    // The pose this instance would write now, by node index, without writing it.
    void ComputePose(std::vector<JointPose>& out) const;
    // ApplyPose on every enabled instance of the running engine.
    static void PoseAll();

    void OnEnable() override;
    void OnDisable() override;

    // Set by Model when it builds the objects.
    void Bind(std::shared_ptr<const Model> model, std::vector<Ref<Transform>> nodes);

private:
    bool SampleState(const std::string& state, double normalizedTime, std::vector<JointPose>& pose) const;

    std::shared_ptr<const Model> model_;
    std::vector<Ref<Transform>> nodes_;
    // Scratch for the two poses of a fade; kept so posing allocates nothing after the first frame.
    mutable std::vector<JointPose> current_, previous_;
};

} // namespace engine
