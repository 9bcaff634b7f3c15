#pragma once
// The first-person player: a body moved on the fixed step through the engine's character
// controller, always on one height, and the interaction state the aim ray keeps (what is
// targeted, what is carried) with the hand actions the HUD buttons call.
#include "engine/Component.h"
#include "engine/Layers.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class CharacterController;
class Collider;
class GameObject;
class Transform;
struct RaycastHit;
} // namespace engine

namespace Tovanix {

class AimController;
class Box;
class CheckOut;
class NPC_Pet;
class Rack;
class Shelves;

class CharacterControl : public engine::Component {
    ENGINE_COMPONENT(CharacterControl)

    static constexpr float kRayLength = 5.0f;       // the aim ray, and how far ahead a fixture is carried
    static constexpr float kDragShelvesSeconds = 1.5f; // long press that lifts a fixture
    static constexpr float kStepInterval = 0.45f;
    static constexpr float kStepIntervalRunning = 0.25f;

    // Set at creation, cleared when the player is destroyed.
    static inline CharacterControl* ins = nullptr;

    // Movement.
    float walkingSpeed = 7.5f;
    float runningSpeed = 11.5f;
    float gravity = 20.0f;
    float jumpHeight = 3.0f;
    engine::Ref<engine::CharacterController> characterController;
    engine::Vector2 RunAxis{0.0f}; // x sideways, y forward; written by MobileInput
    engine::Vector3 moveDirection{0.0f};
    bool canMove = true;
    bool isMoveInGame = false;
    bool isRunning = false;
    bool isMove = true;
    bool isInStore = false;
    float posY = 0.0f; // the height the body is kept on
    float timeSoundMove = 0.0f;

    // Interaction.
    int layerMask = engine::LayerMask::kDefaultRaycastLayers; // what the aim ray sees
    int layerMaskPet = 0;      // the second ray into a fixture: pets and droppings
    int layerMaskGround = 0;   // the floor (garbage spawning)
    int layerMaskShelves = 0;  // not read
    engine::Ref<AimController> aimControl;
    bool isClickUI = false; // a panel owns the input: no aim, long press or carried fixture
    bool isCanShelvesPlace = false;     // the carried fixture may be put down where it is
    engine::Ref<engine::Transform> point_PickUp; // where a carried box sits
    float timeDragShelves = 0.0f;
    engine::Ref<engine::GameObject> goodsPickUp; // the current target
    engine::Ref<Box> goodshold;                  // the carried box
    engine::Ref<Shelves> shelvesHold;   // the fixture long-pressed or carried
    engine::Ref<NPC_Pet> petHit;
    engine::Ref<engine::GameObject> excrementHit;
    bool isShelvesHold = false;         // a fixture is being carried
    bool isShelvesDrag = false;         // a long press on a fixture is running
    engine::Vector3 posStartShelves{0.0f};
    // Whether posStartShelves belongs to the carried fixture: one unpacked from a box never stood
    // anywhere, so it has no place to go back to.
    bool hasPosStartShelves = false;
    engine::Ref<Rack> rackHit;
    engine::Ref<CheckOut> checkOutHit;

    // Per-frame targeting by the tag under the aim ray.
    void CheckRaycast();
    void CheckRayCast_Box(const engine::RaycastHit& hit);
    void CheckRayCast_Rack(const engine::RaycastHit& hit);
    // The second ray into a cage: a pet or droppings under the aim get their buttons.
    void CheckRayCast_Pet();
    // The pick-up button is shown exactly while nothing is carried.
    void SetBtnPickUp();
    void ResetPickUp();
    void ResetHoldPet();
    // The carried box fits the rack aimed at.
    bool CheckPlace(Box* box) const;
    void TimeDragShelves();
    void ResetTimeDragShelves();

    // Hand actions.
    void PickUp();
    void Throw();
    void OpenBox();
    void OpenShelves(Box* box);
    void Place();
    void RotateShelvesLeft();
    void RotateShelvesRight();
    void ResetPlace();
    // 0 feed, 1 stroke, 2 clean up droppings.
    void InteractPet(int id);
    void Jump();

    void JumpController();
    void MoveController();

    // The aim ray's origin and direction: the aim point, else the view, else the body.
    engine::Transform* AimTransform() const;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    bool Ray(int mask, engine::RaycastHit& hit) const;
    void SwitchTarget(engine::GameObject* hit);
    void Hint(int id) const;
    void SetTarget(engine::GameObject* target);
    void CheckRayCast_PaymentDesk(const engine::RaycastHit& hit);
    void CheckRayCast_Shop(const engine::RaycastHit& hit);
    void CheckRayCast_BoxPrice(const engine::RaycastHit& hit);
    void CheckRayCast_Board(const engine::RaycastHit& hit);
    void CheckRayCast_Shelves(const engine::RaycastHit& hit);
    void CheckRayCast_Greeted(const engine::RaycastHit& hit);
    void LiftShelves();
    void FootSteps();
    void FollowShelves();
};

} // namespace Tovanix
