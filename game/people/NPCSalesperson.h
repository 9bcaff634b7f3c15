#pragma once
// The hireable cashier: walks from where it was placed to the counter's cashier point, stands
// there and runs the counter's automatic checkout until the day ends, then walks back and hides.
// While it is on duty the player cannot enter the checkout view.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

#include <vector>

namespace engine {
class NavMeshAgent;
}

namespace Tovanix {

class NPCSalesperson : public engine::Component {
    ENGINE_COMPONENT(NPCSalesperson)

    // The animator's state names.
    enum class TypeAnim { Idle_1 = 0, Idle_2 = 1, Walk = 2, Working = 3 };
    static const char* TypeAnimName(TypeAnim type);

    TypeAnim typeAnim = TypeAnim::Idle_1; // not read
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    engine::Ref<engine::Animator> m_Anim; // the shown body's
    bool isWalk = false;    // reached the counter
    bool isWorking = false; // runs the counter's automatic checkout
    bool isGoHome = false;  // walking back at the end of the day
    engine::Vector3 targetMove{0.0f};  // the counter's cashier point
    engine::Vector3 posGoHome{0.0f};   // where it was placed when first activated
    engine::Vector3 targetStart{0.0f}; // the same
    engine::Ref<engine::GameObject> cam; // its own camera, switched off when it reaches the counter
    int idNpc = 0;  // body: 0 female, 1 male
    int idSkin = 0; // skin within the body's list
    std::vector<engine::Ref<engine::GameObject>> listNpc; // the bodies, by idNpc
    std::vector<engine::Ref<engine::Animator>> listAnim;  // each body's animator
    std::vector<engine::Ref<engine::GameObject>> listSkinFmale;
    std::vector<engine::Ref<engine::GameObject>> listSkinMale;

    // Dresses it (body and skin) and stores the look. An index outside the scene's lists
    // falls back to 0, logged.
    void SaveData(int idNpc, int idSkin);
    // Shows only the chosen body and skin and takes that body's animator.
    void SetWork();
    // End of duty at the new day: walks home.
    void TimeOut();
    // Hired again while it was still on duty or on its way home: back to the counter.
    void BackToWork();
    // The end of the working clip: back to one of the two idles.
    void EndAnimWorking();
    void RotateNPC(const engine::Vector3& target);

    void Update() override;

private:
    // Where it works and where it goes home: the counter's cashier point and where it was placed.
    void TakePoints();
    void Play(TypeAnim state);
    void WalkTo(const engine::Vector3& target);
    bool AgentOnMesh() const;
    void EnableAgent(bool on);
    void WalkToCounter();
    void WalkHome();

    bool placed_ = false; // targetMove and posGoHome are taken
};

} // namespace Tovanix
