/*
 * Dresses a cleaner that the GameController already refers to, adding parts to its existing object
 * instead of creating a new one. One Animator on the root runs the shared controller, and both
 * bodies and their brooms are posed from it, so a state change moves them together. The build goes
 * in order: park the root, add the animator and event relay, fill the cleaner's lists body by
 * body, start its work, then add the navigation agent.
 */
#include "scenes/CleanerBuilder.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/Staff.h"
#include "game/world/GameController.h"
#include "scenes/SceneKit.h"
#include "scenes/StaffBuilder.h"

#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;

const Vector3 kFigureSize{0.5f, 1.8f, 0.35f};

// The state's name comes from TypeAnimName, the same source as the controller's default state, so
// the two always match. Event marks are fractions of the clip, not seconds: 1.0 on a 2.5 s clip
// falls at its end.
AnimatorStateData State(NPCCleaningStaff::TypeAnim type, float length, bool loop,
                        std::vector<AnimationEventMark> events = {}) {
    AnimatorStateData s;
    s.name = NPCCleaningStaff::TypeAnimName(type);
    s.length = length;
    s.loop = loop;
    s.events = std::move(events);
    return s;
}

} // namespace

std::shared_ptr<const AnimatorController> CleanerController() {
    // Built once on the first call; later calls hand out the same object, which is const because
    // its users share it.
    static const std::shared_ptr<const AnimatorController> c = [] {
        using T = NPCCleaningStaff::TypeAnim;
        auto controller = std::make_shared<AnimatorController>();
        controller->name = "Cleaner";
        controller->defaultState = NPCCleaningStaff::TypeAnimName(T::Idle_2);
        // CleanFloor is the one state that both loops and carries a mark, placed at the end of its
        // 1.4 s clip. Walk loops with no mark, and the others play once and report their end.
        controller->states = {
            State(T::Idle_1, 3.0f, false, {{1.0f, "EndAnimIdle"}}),
            State(T::Idle_2, 2.5f, false, {{1.0f, "EndAnimIdle"}}),
            State(T::Walk, 1.0f, true),
            State(T::Caress, 2.0f, false, {{1.0f, "EventEndAnim"}}),
            State(T::Eat, 2.0f, false, {{1.0f, "EventEndAnim"}}),
            State(T::CleanFloor, 1.4f, true, {{1.0f, "EventEndAnimCleanFloor"}}),
            State(T::Clean_case, 2.0f, false, {{1.0f, "EventEndAnim"}}),
        };
        return std::shared_ptr<const AnimatorController>(controller);
    }();
    return c;
}

void BuildCleaner(GameController& gc) {
    NPCCleaningStaff* cleaner = gc.npcCleaningStaff.Get();
    // Without a cleaner set on the controller, nothing is built.
    if (!cleaner) return;
    GameObject* root = cleaner->gameObject();
    Transform* t = root->transform();
    t->SetPosition(NPCCleaningStaff::kParkingPoint);

    auto* anim = root->AddComponent<Animator>(CleanerController());
    auto* relay = root->AddComponent<Staff>();
    relay->cleaningStaff = cleaner;
    relay->m_Anim = anim;

    // Every figure is posed from the cleaner's own animator, like the cashier's.
    for (int body = 0; body < 2; ++body) {
        GameObject* bodyGo =
            StaffBody(body, "models/cleaner.glb", root, body == 0 ? cleaner->listSkinFmale : cleaner->listSkinMale);
        // Each pass appends one entry to every list, so an index means the same body in all of
        // them: 0 is built with listSkinFmale, 1 with listSkinMale. Keep the appends together when
        // adding a body.
        cleaner->listNpc.emplace_back(bodyGo);
        // The same animator is entered for both bodies, so the list has one entry per body but
        // only one distinct animator.
        cleaner->listAnim.emplace_back(anim);
        // The tools, shown only while in use. The broom is a figure of the cleaner's skeleton
        // holding only the broom, posed with the body so it stays in the right hand.
        GameObject* broom = kit::PosedFigure("models/cleaner_broom.glb", kFigureSize, "Broom", bodyGo->transform(), "", root);
        broom->SetActive(false);
        cleaner->listBroom.emplace_back(broom);
        GameObject* pan = GameObject::Create("Dustpan", bodyGo->transform());
        kit::Mesh("Pan", PrimitiveMesh::Cube, {0.22f, 0.85f, 0.3f}, {0.22f, 0.02f, 0.2f}, kit::Hex(0x2B4162),
                  pan->transform());
        pan->SetActive(false);
        cleaner->listDustpan.emplace_back(pan);
    }
    cleaner->m_Anim = anim;
    // Called once the lists and m_Anim are filled, but before navMeshAgent is assigned below.
    cleaner->SetWork();

    AddStaffAgent(root, gc.speedNpc);
    // Read back from the root, so it has to follow AddStaffAgent.
    cleaner->navMeshAgent = root->GetComponent<NavMeshAgent>();
}

} // namespace scenes
