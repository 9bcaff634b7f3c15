#pragma once
// The game scene's hub: the wallet (money, energy, experience, store level), the store's open or
// closed status, the expansion walls, the two boosts, the day's running report, the registries of
// the floor and the handles of the hireable staff and visitors.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "game/ui/DataEndDay.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GoodsType.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
class GameObject;
class Scene;
} // namespace engine

namespace Tovanix {

class Shelves;
class Rack;
class Box;
class Garbage;
class Hand;
class NPC;
class NPCSalesperson;
class NPCCleaningStaff;
class NPCMascot;
class NPCGift;
class StoreEmployee;
class valiMoney;

class GameController : public engine::Component {
    ENGINE_COMPONENT(GameController)

    static constexpr float kEndOfDaySeconds = 75600.0f; // 21:00
    static constexpr float kFirstRunMoney = 300.0f;
    static constexpr int kFirstRunEnergy = 100;
    static constexpr int kCustomerCap = 4;
    static constexpr int kCustomerCapBoosted = 8;

    // Set at creation, cleared when this controller is destroyed.
    static inline GameController* ins = nullptr;

    GameController();
    GameController(const GameController& other);
    ~GameController() override;

    float moneyCurrent = 0.0f; // dollars, cents as fractions; never below 0
    int energyCurrent = 0;     // never below 0, no upper bound
    float exp = 0.0f;          // toward the next store level
    int levelStore = 1;
    int statusStore = 0; // 1 open; anything else is closed and stored as 0
    int indexExpansionStore = 0;

    engine::Ref<engine::Camera> camMain;
    engine::Ref<engine::GameObject> camShop;
    int layerMaskGround = 0;
    engine::Ref<engine::GameObject> navMeshSurface;

    // The goods catalogue. The scene may hand one in; otherwise it is read from
    // DataPriceGoods::DefaultPath() at creation (a bad file is logged and leaves it empty).
    std::shared_ptr<DataPriceGoods> dataPriceGoods;

    engine::Ref<NPCSalesperson> npcSalesperson;
    engine::Ref<NPCCleaningStaff> npcCleaningStaff;
    engine::Ref<NPCMascot> npcMascot;
    engine::Ref<NPCGift> npcGift;
    engine::Ref<StoreEmployee> storeEmployee;
    engine::Ref<Hand> handPref;
    engine::Ref<Hand> hand;
    engine::Ref<valiMoney> valiMoney1;
    engine::Ref<valiMoney> valiMoney2;

    std::vector<engine::Ref<Shelves>> listShelves;
    std::vector<engine::Ref<Rack>> listRack; // in the order the racks were registered
    std::vector<engine::Ref<engine::GameObject>> lisObjInMap;
    std::vector<engine::Ref<NPC>> listNPCInStore;
    std::vector<engine::Ref<Box>> listBox;
    std::vector<engine::Ref<Garbage>> listGarbage; // at most 5
    std::vector<engine::Ref<engine::GameObject>> listMoney;
    std::vector<engine::Ref<engine::GameObject>> listWall; // one wall set per expansion stage
    std::vector<engine::Ref<engine::GameObject>> listHouse;
    std::vector<engine::Ref<engine::GameObject>> listPointSpawnNPC;
    std::vector<std::string> listTxtInfor; // toast texts by message id
    std::vector<engine::Ref<engine::GameObject>> listEmojiPet;

    DataEndDay dataEndDay;

    engine::Ref<engine::GameObject> board; // the open/closed sign
    engine::Ref<engine::GameObject> shop;  // the catalogue terminal
    engine::Ref<engine::GameObject> boxRewardPref;
    engine::Ref<engine::GameObject> boxReward;
    engine::Vector4 colorOutlineBlue{0.0f, 0.55f, 1.0f, 1.0f};
    engine::Vector4 colorOutlineRed{1.0f, 0.15f, 0.15f, 1.0f};

    bool isCheckTxtInfor = false;
    bool isLockPlayer = false;
    int priorityNPC = 0;
    int numberNPC = 0;
    int numberNPCMax = kCustomerCap;
    float timerSpawnNpc = 0.0f;
    float timerPedestrian = 0.0f;
    float speedNpc = 2.0f;
    bool isX2Speed = false;
    bool isX2Npc = false;
    bool isX2Customer = false;
    float cooldownPedestrian = 3.0f;
    float timeMap = 0.0f;

    // Every change of money goes through here: kept on whole cents, clamps at 0, refreshes the
    // HUD, saves at once.
    void UpdateMoney(float money);
    // Sees each change of the wallet (the amount asked, the wallet before and after) before it
    // is saved, so whatever it stores lands in the wallet's own flush.
    using MoneyObserver = void (*)(float asked, float before, float after);
    static inline MoneyObserver onMoneyChanged = nullptr;
    // Every change of energy goes through here: clamps at 0, refreshes the HUD, saves at once.
    void UpdateEnergy(int energy);
    void UpdateLevelStore();
    void SetStatusStore();
    void SetExpansionStore(int id);
    void OnClickX2Speed();
    void OnClickX2CustomerNPC();
    void SaveDataEndDay();
    void LoadDataEndDay();
    static void ShowBannerAd();
    static void HideBannerAd();
    void SpawnSalePerson();

    // The game scene's managers start in this order, before every other component: the sky,
    // the day clock, this hub, then the saved world.
    static void ApplyStartOrder(engine::Scene& scene);

    // A customer (isCheck) or pedestrian of body template `id`; idNpcVip 1 for the VIP guest.
    void SpawnNPC(int idNpcVip, int id, bool isCheck);
    // A box of template `id` falls into the world, filled and recorded; idRw != 0 makes it an
    // ad box in the reward area.
    void SpawnBox(int id, int idRw);
    // What the template lookups give for a goods type no template serves.
    static constexpr int kNoTemplate = -1;
    // The last box template holding `goodsType`; kNoTemplate (logged) when none does.
    static int IdSpawnBox(GoodsType goodsType);
    // The last goods template of `goodsType`; kNoTemplate (logged) when none is.
    static int IdSpawnGoods(GoodsType goodsType);
    // A fixture of template `id` becomes the player's carried fixture, recorded and saved; it
    // joins listShelves only when put down.
    void SpawnShelves(int id);
    // A cash object of template `id` (below 5 a coin) slides onto the counter.
    void SpawnMoney(int id);
    // The counter's cash slides to the point and goes back to the pool.
    void ResetMoney(float x, float y, float z);
    // An effect of template `id` at the point; it hides itself after 4 s.
    void SpawnVfx(int id, float x, float y, float z);
    // A mood emoji over a pet (sad below 70) or emoji `id` over a customer, gone after 3 s.
    void SpawnEmojiPet(int idHappy, float x, float y, float z);
    void SpawnEmojiNpc(int id, float x, float y, float z);
    // Disposes of the emptied goods boxes; fixture boxes, boxes with goods left and the box in
    // the player's hand stay.
    void DestroyBox();
    // The goods types on the racks, in rack order, each once.
    std::vector<GoodsType> ListAvailableGoods() const;
    // Fixtures on the aim's layer ("Shootable") or out of it ("Ignore Raycast").
    void EnableRackInShelves(bool isCheck);
    // Each renderer's material slots take the list's elements in order.
    static void ChangeColor(const std::vector<engine::Ref<engine::Renderer>>& renderers,
                            const std::vector<engine::Material>& materials);
    // Nothing in the game asks these: the first standing fixture with goods on it (0 when
    // none), and whether a fixture holds any goods.
    int IdShelves() const;
    static bool CheckGoodsInRack(const Shelves* shelves);
    // Fewer than 2 stored boxes are ad boxes.
    bool CheckShowBoxRW() const;
    // A pile at a random floor point (the 08:00 and 16:00 garbage).
    void CheckSpawnGarbage();
    // A pile of template `id`; refused while 5 lie on the floor. Each pile lowers the customer cap.
    void SpawnGarbage(int id, float x, float y, float z);
    // Customers inside the store.
    void AddNPCInStore(NPC* npc);
    void RemoveNpcInStore(NPC* npc);
    // The floating money delta over the HUD.
    void SpawnUIMoney(float money);
    // Piles currently registered on the floor.
    int GarbageOnFloor() const;

    // Pets live in cages and carry pet state.
    static bool IsPet(GoodsType goodsType);

    // The HUD's money text for an amount: "$" and whole dollars from 10 up, two decimals below.
    static std::string MoneyText(float money);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SpawnTimers();
    void CheckBoostEnds();
    void SetActiveMap();
};

} // namespace Tovanix
