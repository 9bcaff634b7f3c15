#pragma once
// A garbage pile on the floor. While it lies there the store takes one customer fewer. The
// player sweeps it in a first-person close-up of 3 s, standing still meanwhile; the hired
// cleaner sweeps it without one. The dirt goes at 2 s, the pile at 3 s, and the customer it
// cost comes back.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "game/world/DataGarbage.h"

#include <memory>
#include <vector>

namespace Tovanix {

class Hand;

class Garbage : public engine::Component {
    ENGINE_COMPONENT(Garbage)

    static constexpr float kDirtGoneSeconds = 2.0f;
    static constexpr float kSweepSeconds = 3.0f;
    static constexpr int kCleaningEffect = 0;

    Garbage() = default;
    // Every copy gets a record of its own: pooled copies of one template must never share one.
    Garbage(const Garbage& other);

    int idGarbage = 0; // its template in PoolingObj::listGarbage
    engine::Ref<engine::GameObject> cam; // the sweeping close-up camera
    engine::Ref<Hand> hand;              // the sweeping hand
    engine::Ref<engine::Renderer> outlinable; // the shown dirt's outline
    engine::Ref<engine::GameObject> obj;      // the shown dirt
    engine::Ref<engine::GameObject> pointCleaningStaff; // where the cleaner stands to sweep
    std::vector<engine::Ref<engine::GameObject>> listDirt;
    std::vector<engine::Ref<engine::Renderer>> listoutline; // by the same index as listDirt
    std::shared_ptr<DataGarbage> dataGarbage = std::make_shared<DataGarbage>();
    float timeCleanUp = 0.0f;
    bool isCleanUp = false;  // a sweep runs
    bool isSpawnVfx = false; // this sweep's effect is out
    bool isClick = false;    // the player's sweep

    // One dirt variant at random shown, the others hidden.
    void Refresh();
    // Template index, position and Euler angles into the record; then a fresh look.
    void SaveData();
    // A fresh look, then template, place and turn from the record.
    void LoadData();
    // The player's sweep, with its close-up; a second press, or a pile already being swept, does nothing.
    void CleanUp();
    // The cleaner's sweep: no close-up, no hold on the player. Nothing on a pile being swept or back in the pool.
    void CleanUpNpc();
    // The pile is gone: a customer more (to the cap), its record deleted and saved, back to the pool.
    void DestroyGarbale();

    // On the floor and not being swept: a cleaner may choose it.
    bool IsTargetable() const;
    bool holdsPlayer() const { return lockedPlayer_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Outline(bool on);
    void ShowCloseUp(bool on);
    void ReleasePlayer();

    bool lockedPlayer_ = false;
};

} // namespace Tovanix
