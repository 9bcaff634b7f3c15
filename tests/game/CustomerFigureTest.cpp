// The customers' figures in the store as it ships: every body a pooled customer can wear is
// posed from that customer's own animator, and the walk cycle keeps pace with its agent.
#include "StoreSceneSupport.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/people/AnimNPC.h"
#include "game/people/AnimType.h"
#include "game/people/NPC.h"
#include "game/people/TypeGender.h"
#include "game/world/GameController.h"
#include "game/world/PoolingObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace gametest;

namespace {

using engine::GameObject;
using engine::JointPose;
using engine::ModelInstance;
using engine::Transform;
using Tovanix::AnimNPC;
using Tovanix::AnimType;
using Tovanix::AnimTypeName;
using Tovanix::GameController;
using Tovanix::NPC;
using Tovanix::TypeGender;

class CustomerFigure : public RealStoreTest {
protected:
    // One more customer from the pool, the way the store's spawner sends one: a pedestrian
    // walking home on the mesh, so nothing of a visit changes its state meanwhile.
    NPC* Spawn(int vip, TypeGender gender) {
        GameController& gc = *GameController::ins;
        std::vector<NPC*> before = gc.gameObject()->GetComponentsInChildren<NPC>();
        gc.SpawnNPC(vip, int(gender), false);
        for (NPC* n : gc.gameObject()->GetComponentsInChildren<NPC>())
            if (n->gameObject()->activeInHierarchy() && std::find(before.begin(), before.end(), n) == before.end())
                return n;
        ADD_FAILURE() << "no customer came";
        return nullptr;
    }

    static GameObject* ShownBody(const NPC* npc) {
        GameObject* shown = nullptr;
        for (const auto& body : npc->listMeshNPC)
            if (body && body->activeSelf()) {
                EXPECT_EQ(shown, nullptr) << "one body at a time";
                shown = body.Get();
            }
        return shown;
    }

    // The pose step on the customer's root bound to `body`'s joints.
    static ModelInstance* PoserOf(const NPC* npc, const GameObject* body) {
        ModelInstance* found = nullptr;
        for (ModelInstance* m : npc->gameObject()->GetComponents<ModelInstance>()) {
            Transform* first = m->node(0);
            if (first && first->IsChildOf(body->transform())) {
                EXPECT_EQ(found, nullptr) << "one pose step per body";
                found = m;
            }
        }
        return found;
    }

    // What the figure's file says the joints hold in `state` at `normalizedTime`.
    static std::vector<JointPose> FromTheFile(const engine::Model& model, const std::string& state,
                                              double normalizedTime, bool loop) {
        std::vector<JointPose> pose = model.restPose();
        const engine::AnimationClip* clip = model.FindClip(state);
        EXPECT_NE(clip, nullptr) << model.label() << " has no clip " << state;
        if (clip) clip->Sample(clip->TimeAt(normalizedTime, loop), loop, pose);
        return pose;
    }

    static float Apart(const std::vector<JointPose>& a, const std::vector<JointPose>& b, const std::vector<int>& joints) {
        float most = 0.0f;
        for (int j : joints) {
            const JointPose &x = a[std::size_t(j)], &y = b[std::size_t(j)];
            most = std::max({most, glm::length(x.position - y.position), 1.0f - std::abs(glm::dot(x.rotation, y.rotation))});
        }
        return most;
    }
};

TEST_F(CustomerFigure, EveryBodyIsPosedByItsOwnCustomersAnimator) {
    Start();
    struct Case {
        TypeGender gender;
        int vip;
        const char* body; // the figure it wears; the everyday bodies are picked at random
    } cases[] = {
        {TypeGender::Famale, 0, "customer_female"},
        {TypeGender::Male, 0, "customer_male"},
        {TypeGender::Famale, 1, "vip"},
        {TypeGender::Male, 1, "vip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Tovanix::TypeGenderName(c.gender)) + (c.vip ? " VIP" : ""));
        NPC* npc = Spawn(c.vip, c.gender);
        ASSERT_NE(npc, nullptr);
        GameObject* body = ShownBody(npc);
        ASSERT_NE(body, nullptr);
        ModelInstance* poser = PoserOf(npc, body);
        ASSERT_NE(poser, nullptr) << body->name() << " has no pose step";
        ASSERT_TRUE(poser->isActiveAndEnabled());
        const engine::Model& model = *poser->model();
        EXPECT_NE(model.label().find(c.body), std::string::npos) << model.label();
        EXPECT_FALSE(model.isPlaceholder());
        if (c.vip) {
            ASSERT_TRUE(npc->crown);
            EXPECT_TRUE(npc->crown->transform()->IsChildOf(body->transform())) << "the hat on the body worn";
        }
        // The body's own animator stands down: the customer's raises the events and holds the state.
        if (auto* own = body->GetComponent<engine::Animator>()) {
            EXPECT_FALSE(own->isActiveAndEnabled());
        }
        engine::Animator* anim = npc->animNPC->m_Anim.Get();
        ASSERT_EQ(anim->gameObject(), npc->gameObject());

        // A change of state is a change of clip on this body's joints.
        std::vector<JointPose> pose;
        struct Step {
            AnimType state;
            float at;
            bool loop;
        } steps[] = {{AnimType::Pay, 0.5f, false}, {AnimType::WalkHoldingBasket, 0.25f, true}, {AnimType::PickingUp_5, 0.45f, false}};
        std::vector<JointPose> last;
        for (const Step& s : steps) {
            const std::string state(AnimTypeName(s.state));
            anim->Play(state, s.at);
            poser->ComputePose(pose);
            const std::vector<JointPose> expected = FromTheFile(model, state, s.at, s.loop);
            ASSERT_EQ(pose.size(), expected.size());
            EXPECT_LT(Apart(pose, expected, model.animatedNodes()), 1e-4f) << state;
            if (!last.empty()) {
                EXPECT_GT(Apart(pose, last, model.animatedNodes()), 1e-2f) << state << " looks like the last clip";
            }
            last = pose;
        }
        // Written to this copy's joints, never to the pool's template.
        poser->ApplyPose();
        const int shoulder = model.FindNode("shoulder_R");
        ASSERT_GE(shoulder, 0);
        Transform* joint = poser->node(shoulder);
        ASSERT_NE(joint, nullptr);
        EXPECT_TRUE(joint->IsChildOf(npc->transform()));
        EXPECT_GT(std::abs(glm::dot(joint->localRotation(), pose[std::size_t(shoulder)].rotation)), 1.0f - 1e-5f);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(CustomerFigure, TheWalkCycleKeepsPaceWithTheAgent) {
    Start();
    GameController& gc = *GameController::ins;
    const double dt = 1.0 / 60.0;
    // At the clip's own ground speed the cycle runs at its authored rate; at half of it, at half.
    double rates[2] = {0.0, 0.0};
    const float speeds[2] = {AnimNPC::kWalkClipSpeed, AnimNPC::kWalkClipSpeed * 0.5f};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(speeds[k]);
        gc.speedNpc = speeds[k];
        NPC* npc = Spawn(0, TypeGender::Male);
        ASSERT_NE(npc, nullptr);
        engine::Animator* anim = npc->animNPC->m_Anim.Get();
        engine::NavMeshAgent* agent = npc->navMesh.Get();
        h.Seconds(1.0); // up to speed, past the fade into the walk
        ASSERT_EQ(anim->GetCurrentStateName(), AnimTypeName(AnimType::WalkHoldingBasket));
        ASSERT_TRUE(agent->isOnNavMesh());
        double cycles = 0.0, seconds = 0.0, worst = 0.0;
        for (int f = 0; f < 60; ++f) {
            // The velocity the customer reads at the start of the next frame.
            const engine::Vector3 v = agent->velocity();
            const float planar = std::hypot(v.x, v.z);
            const double t0 = anim->normalizedTime();
            h.Frames(1);
            ASSERT_EQ(anim->GetCurrentStateName(), AnimTypeName(AnimType::WalkHoldingBasket));
            const double step = anim->normalizedTime() - t0;
            // The walk state is 1 s long at speed 1.
            worst = std::max(worst, std::abs(step - planar / AnimNPC::kWalkClipSpeed * dt));
            cycles += step;
            seconds += dt;
        }
        EXPECT_LT(worst, 1e-4) << "every frame's step follows the speed the customer read";
        rates[k] = cycles / seconds;
        npc->gameObject()->SetActive(false);
    }
    EXPECT_NEAR(rates[0], 1.0, 0.1) << "a cycle a second at the clip's own speed";
    EXPECT_NEAR(rates[1] / rates[0], 0.5, 0.05);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
