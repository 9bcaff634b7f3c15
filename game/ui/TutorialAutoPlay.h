#pragma once
// A scripted first-time player: it looks at the tutorial's step and does what the step asks, only
// through the on-screen controls (taps and drags through the UI event system), the aim ray and
// taps on the counter's goods. It stands where it has to be and looks at what it aims at, as a
// player's walk and look would leave it. Past the garbage hint it keeps the store trading (racks
// restocked, pets cared for and reordered, customers served, days ended and begun) until store
// level 2 brings the licence hint, which it follows too. Used by the tests of the first play and
// by the TutorialRun scene; the day player (AutoPlayer) builds on its routines.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace Tovanix {

class Box;
class CheckOut;
class Garbage;
class NPC;
class Rack;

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

    // Helpers of what a player sees and where it stands, shared with the day player.
    static std::string PathOf(const engine::GameObject* go);
    static bool Shown(const engine::Component* c);
    static engine::Vector3 RackCentre(Rack* rack);
    static engine::Vector3 InFrontOf(Rack* rack); // where a player stands to use a rack
    static NPC* HeadOf(const CheckOut* counter);

protected:
    static constexpr float kFloorY = -0.15f;
    static constexpr float kStreetY = -0.2f;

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
    // Stands by the pile, from a side the floor allows, and sweeps it.
    engine::Routine SweepPile(Garbage* pile);
    static bool InsideStore(engine::Vector3 at);
    static engine::Vector3 IntoStore(engine::Vector3 at); // the nearest spot inside, clear of the walls
    engine::Routine ServeAtCounter();
    // The customer at the head holds out cash or a card and its panel is open: the amount is
    // counted out or typed and confirmed.
    virtual engine::Routine PayAtPanel(CheckOut* counter, bool cash);
    // Tap the coin and note buttons, largest first, or the card keypad; false when a tap was
    // refused (an ad or a popup over the panel).
    bool CountOutChange(int cents);
    bool TypeAmount(const std::string& amount);
    engine::Routine ServeWaitingCustomer();
    engine::Routine ClosePopups();
    bool Tap(const std::string& path);
    // A press and release for a button that acts on the press (the pick-up button hides itself).
    bool TapDown(const std::string& path);
    static engine::Button* AdClose();
    engine::Routine CloseAd();
};

} // namespace Tovanix
