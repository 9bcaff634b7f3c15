#pragma once
// A scripted first-time player: it looks at the tutorial's step and does what the step asks, only
// through the on-screen controls (taps and drags through the UI event system), the aim ray and
// taps on the counter's goods. It stands where it has to be and looks at what it aims at, as a
// player's walk and look would leave it. Past the garbage hint it keeps the store trading (racks
// restocked, pets cared for and reordered, customers served, days ended and begun) until store
// level 2 brings the licence hint, which it follows too. Used by the tests of the first play and
// by the TutorialRun scene.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace Tovanix {

class Box;

class TutorialAutoPlay : public engine::Component {
    ENGINE_COMPONENT(TutorialAutoPlay)

    static constexpr float kStepTimeout = 180.0f; // scaled seconds a step may take
    static constexpr float kRetrySeconds = 8.0f;  // a step that has not moved on is tried again
    static constexpr float kTradeTimeout = 3600.0f; // scaled seconds the trade up to store level 2 may take

    int stopAt = 30;        // plays until the step reaches this
    bool finished = false;  // reached stopAt
    bool stuck = false;     // a step did not move on in time (logged with the step)
    int lastStep = -1;      // the step it worked on last

    void Start() override;

private:
    engine::Routine Play();
    engine::Routine DoStep(int step);
    engine::Routine StandAndLookAt(engine::Vector3 feet, engine::Vector3 target);
    engine::Routine TapWorld(engine::Vector3 world);
    engine::Routine PlaceIntoEmptyCage();
    engine::Routine PickUpFirstBox();
    engine::Routine PickUpBox(Box* box);
    engine::Routine KeepTrading();
    engine::Routine Restock();
    engine::Routine OrderPet();
    engine::Routine CarePets();
    engine::Routine EndDayIfOver();
    engine::Routine ThrowIntoCan();
    engine::Routine ServeAtCounter();
    engine::Routine ServeWaitingCustomer();
    engine::Routine ClosePopups();
    bool Tap(const std::string& path);
    static engine::Button* AdClose();
    engine::Routine CloseAd();
};

} // namespace Tovanix
