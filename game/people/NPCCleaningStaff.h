#pragma once
// The hireable cleaner ("Pet Sitter"): on duty for the day, it cares for the unhappiest-looking
// cage's pet step by step until it is content, sweeps a garbage pile when no pet needs it, and
// rests a while when there is nothing to do. At the new day it walks back and is parked.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/nav/NavMesh.h"

#include <vector>

namespace engine {
class NavMeshAgent;
}

namespace Tovanix {

class Shelves;
class Rack;
class Garbage;
class NPC_Pet;

class NPCCleaningStaff : public engine::Component {
    ENGINE_COMPONENT(NPCCleaningStaff)

    // The animator's state names.
    enum class TypeAnim { Idle_1 = 0, Idle_2 = 1, Walk = 2, Caress = 3, Eat = 4, CleanFloor = 5, Clean_case = 6 };
    static const char* TypeAnimName(TypeAnim type);

    static constexpr int kCareBelow = 90;  // happiness at or under this calls for care
    static constexpr int kContent = 100;
    static constexpr float kBreakSeconds = 5.0f;
    static constexpr float kArriveReach = 0.3f;
    static constexpr float kHomeReach = 1.0f;
    static constexpr float kStepDelay = 0.15f;
    static inline const engine::Vector3 kRestPoint{1.5f, 0.0f, -4.5f};
    static inline const engine::Vector3 kUnreachablePoint{3.0f, 0.0f, -5.0f};
    static inline const engine::Vector3 kParkingPoint{-7.0f, 0.0f, 0.0f};
    // The rest and fallback points are walked to at the nearest walkable spot within this reach:
    // a store's wall may stand just in front of them.
    static constexpr float kFloorReach = 1.5f;

    int idNpc = 0;  // body: 0 female, 1 male
    int idSkin = 0; // skin within the body's list
    int resetCount = 0; // how often it was put on duty
    TypeAnim typeAnim = TypeAnim::Idle_1; // not read
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    engine::Ref<engine::Animator> m_Anim; // the shown body's
    engine::Ref<engine::GameObject> broom;
    engine::Ref<engine::GameObject> dustspan;
    bool isWorking = false; // walking to or standing at the current target
    bool isGoHome = false;  // leaving for the day
    bool isPetCare = false; // the arrival step has run at this target
    std::vector<engine::Ref<engine::GameObject>> listNpc; // the bodies, by idNpc
    std::vector<engine::Ref<engine::Animator>> listAnim;  // each body's animator
    std::vector<engine::Ref<engine::GameObject>> listSkinFmale;
    std::vector<engine::Ref<engine::GameObject>> listSkinMale;
    std::vector<engine::Ref<engine::GameObject>> listBroom;   // per body
    std::vector<engine::Ref<engine::GameObject>> listDustpan; // per body
    bool isPath = false; // this job's target already proved unreachable once
    bool isBreakTime = false;
    float timeBreak = 0.0f;
    engine::Vector3 targetMove{0.0f};
    engine::Vector3 posGoHome{0.0f};   // where it stood when it first started
    engine::Vector3 targetStart{0.0f}; // the same
    engine::NavMeshPath path; // reused by the reachability checks
    engine::Ref<Shelves> shelvesSelect;
    engine::Ref<Rack> rackSelect;
    engine::Ref<Garbage> garbageSelect;
    engine::Ref<engine::GameObject> targetUpdate; // followed every frame: a stand point or a pile's cleaner point
    engine::Ref<engine::GameObject> obj;          // faced on arrival

    // Dresses it (body and skin) and stores the look. An index outside the scene's lists falls
    // back to 0, logged.
    void SaveData(int idNpc, int idSkin);
    // Shows only the chosen body and skin and takes that body's animator and tools.
    void SetWork();
    // Put on duty (a hire, or the restore of today's hire): back to work from wherever it is.
    void ResetData();
    // End of duty at the new day: walks home.
    void TimeOut();
    // The arrival step at the current target, and each care step after it.
    void PetCare();
    // Where the next job is; selects the cage or pile it is for.
    engine::Vector3 PosChooseCage();

    // Animation events, through the body's relay.
    void EventEndAnim();
    void EventEndAnimCleanFloor();
    void EventAnimIdle();

    void Update() override;

private:
    void NextJob();
    // Lets go of the chosen pile and cage; a pile it has not begun to sweep can be targeted again.
    void ReleaseJob();
    bool IsCheckCage();
    NPC_Pet* PetInRack() const;
    bool Reachable(const engine::Vector3& to);
    static engine::Vector3 OnFloor(const engine::Vector3& point);
    void WalkToWork();
    void GoHome();
    void Arrive();
    void ResetPos();
    void ShowTools(bool broomOn, bool dustpanOn);
    void Play(TypeAnim state);
    void Fade(TypeAnim state, float seconds);
    void WalkTo(const engine::Vector3& target);
    bool AgentOnMesh() const;
    void EnableAgent(bool on);

    bool started_ = false; // posGoHome is taken
};

} // namespace Tovanix
