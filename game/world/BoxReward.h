#pragma once
// A reward crate by the delivery area. Tapped, it shows a rewarded video; a finished one opens it:
// three ordinary boxes of random licensed products drop at its points, 0.05 s apart, and the
// crate leaves the saved list and the scene.
//
// The three box records are drawn and saved together with the crate's removal, in one flush, before
// the first box drops: a kill during the release brings the boxes back, never the crate.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "game/world/DataBox.h"
#include "game/world/DataBoxReward.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class Collider;
}

namespace Tovanix {

class Box;

class BoxReward : public engine::Component {
    ENGINE_COMPONENT(BoxReward)

    static constexpr int kBoxes = 3;
    static constexpr float kSpawnGapSeconds = 0.05f;
    // A video that never answered (one that failed to show) stops holding the crate once none is
    // on screen and this long has passed since it was asked for.
    static constexpr float kStaleVideoSeconds = 2.0f;
    static constexpr float kMarkerBob = 0.15f;
    static constexpr float kMarkerBobSeconds = 0.8f;

    std::vector<engine::Ref<engine::GameObject>> listPoint; // where the three boxes appear
    engine::Ref<engine::Collider> m_Coll;                   // the aim's tap target
    engine::Ref<engine::GameObject> boxVfx;                 // the waiting marker
    std::vector<engine::Ref<engine::GameObject>> listBoxEmpty; // the closed crate's look
    DataBoxReward dataBoxReward;
    std::vector<engine::Ref<engine::Renderer>> outlinablesBox; // highlight while aimed

    // A waiting crate rebuilt at start: marker shown, collider on, id and state from the record.
    void Restore(const DataBoxReward& record);

    // The hand's tap. Starts nothing while this crate's video is out, once it is opened, or when no
    // rewarded video is ready.
    void OnClickBoxReward();
    // The video's answer. A reward for a crate already opened grants nothing; no reward leaves
    // the crate waiting and the hand as it is.
    void OnVideoCompleted(bool success);
    // Marker and collider off, the three boxes recorded and released.
    void ActiveBoxReward();
    // An opened crate: collider off, marker and the closed look hidden.
    void SetObjAds();
    void ActiveOutLineBox(bool on);

    bool videoPending() const { return videoPending_; }
    bool opened() const { return opened_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine DelaySpawnBox();
    void SpawnTypeBox(int id);
    // The record of box `id`, saved with the next flush; null when no licensed product or box
    // template can be found (logged).
    std::shared_ptr<DataBox> MakeRecord(int id);
    void SpawnBox(int templateId, engine::GameObject* point, const std::shared_ptr<DataBox>& record);
    engine::Transform* Point(int id);

    bool videoPending_ = false;
    double videoAskedAt_ = 0.0;
    bool opened_ = false;
    std::array<std::shared_ptr<DataBox>, kBoxes> records_;
    engine::Vector3 markerRest_{0.0f};
    engine::TweenHandle bob_;
};

} // namespace Tovanix
