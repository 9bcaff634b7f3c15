#pragma once
// A caged pet, on a pet's goods object. In its cage it paces from one end to the other and sits
// between walks, shows its mood every few seconds, and, in game time while the store is closed,
// grows hungry, wants stroking and leaves droppings after eating; each need left alone costs
// happiness. Happiness (0 to 100) and droppings (0 to 3) are kept in its rack's record.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "game/people/TypeAnimPet.h"

#include <string>
#include <vector>

namespace Tovanix {

class Rack;

class NPC_Pet : public engine::Component {
    ENGINE_COMPONENT(NPC_Pet)

    static constexpr int kMaxHappiness = 100;
    static constexpr int kMaxExcrement = 3;
    static constexpr double kGameSecondsPerHour = 3600.0;
    static constexpr double kHungryEveryHours = 6.0;  // of not-hungry time
    static constexpr double kHungerCostEveryHours = 2.0;
    static constexpr double kStrokeCostEveryHours = 7.0;
    static constexpr double kDroppingsAfterHours = 2.0; // of eating time
    static constexpr int kNeedCost = 5;
    static constexpr float kWalkSeconds = 2.0f;
    static constexpr float kFirstEmojiSeconds = 4.0f;
    static constexpr float kFadeSeconds = 0.5f;

    TypeAnimPet typeAnimPet = TypeAnimPet::Idle; // not read
    engine::Ref<engine::Animator> m_Anim;
    // The figure's state for each TypeAnimPet, in its order.
    std::vector<std::string> animStates = {"Idle", "Run", "Sit", "Walk"};
    engine::Ref<Rack> rack; // the cage rack it sits in; none in a box, a hand or on the counter
    engine::Ref<engine::GameObject> pointHand; // not read
    int quantityExcrement = 0; // droppings in the cage, 0 to 3
    int idPetHappiness = 0;    // 0 to 100
    bool isHungry = false;
    bool isEat = false;   // has eaten: droppings to come
    bool isCaress = false; // wants stroking
    std::vector<engine::Ref<engine::GameObject>> listExcrement; // its droppings lying in the cage
    // Droppings land at a random point of this box around the rack's origin: x and z half-extents, y height.
    engine::Vector3 excrementArea{0.3f, 0.1f, 0.8f};
    bool isMove = false; // a walk has been started
    bool isSit = false;  // sitting out timeSit
    float timeSit = 0.0f;
    float dirMove = 0.0f; // the local z the current walk goes to
    float moveLeft = -0.15f;
    float moveRight = 0.15f;
    // Game seconds. In double: a float stops adding a frame's few seconds after some days.
    double timeCurrent = 0.0; // lived in a cage with the store closed
    double timeHungry = 0.0;  // not hungry with the store closed, outside the tutorial
    double timeShit = 0.0;    // since eating
    float countMove = 0.0f;
    bool isStart = false; // alive in a cage
    float startTimeEmoji = 0.0f;
    float timeEmoji = kFirstEmojiSeconds;

    // A pet rebuilt from its rack's record at load: not hungry, the saved happiness and droppings.
    void LoadDataPet(Rack* rack, int idHappyPet, int quantityExcrement);
    // A pet put into a cage from its box: hungry, no droppings.
    void EnterCage(Rack* rack, int idHappyPet);
    // Happiness + a, within 0 to 100, into the rack's record. Nothing without a rack.
    void UpgradeIdPetHappiness(int a);
    // Droppings count + a, within 0 to 3, into the rack's record.
    void UpgradequantityExcrement(int a);
    // One droppings object in the cage; false (logged) when the pool has none.
    bool SpawnExcrement();
    // A customer takes it: its droppings go, and the cage's record counts none.
    void DestroyExcrement();
    // Scanned at the counter: a pet of no cage, with nothing carried over.
    void ReseDataPet();
    // Its fixture was sold: its droppings go, then ReseDataPet.
    void RemoveAll();
    void PlayAnimPet(TypeAnimPet type);
    // Whether a clock that went from `before` to `after` passed a multiple of `hours` game hours.
    // A clock that did not move passed nothing.
    static bool SetTimeDayForPet(double before, double after, double hours);
    void AddDataRack(Rack* r);

    bool isWalking() const { return walk_.IsActive(); }

    void Update() override;
    void OnDisable() override;

private:
    void Needs(double gameSeconds);
    void Emoji(float dt);
    void Walk(float dt);
    void StartWalk();
    void StopWalk();
    void ResetLife();
    void ForgetDroppings(bool hide);
    const std::string& StateName(TypeAnimPet type) const;

    engine::TweenHandle walk_;
};

} // namespace Tovanix
