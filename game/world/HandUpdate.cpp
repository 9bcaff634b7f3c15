/*
 * Plays a cage close-up and makes sure it ends. The three Hand calls go through Begin, which
 * starts the clip, sets a time limit, switches cameras and holds the player. The end comes from an
 * animation event, from the limit in Update or from OnDisable, and each way leads to Release.
 * Release forgets the droppings, so EventEndWipeShit has to run before it.
 */
#include "game/world/HandUpdate.h"

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "game/people/NPC_Pet.h"
#include "game/ui/UIInGame.h"
#include "game/world/Excrement.h"
#include "game/world/GameController.h"

#include <algorithm>
#include <string>

namespace Tovanix {

namespace {

constexpr std::string_view kStateFood = "Food";
constexpr std::string_view kStateCaress = "Caress";
constexpr std::string_view kStateCleanCase = "Clean_Case";

void ShowMainView(bool on) {
    if (UIInGame* hud = UIInGame::ins)
        if (engine::GameObject* buttons = hud->interactBtn.Get()) buttons->SetActive(on);
    if (GameController* gc = GameController::ins)
        if (engine::Camera* cam = gc->camMain.Get()) cam->gameObject()->SetActive(on);
}

} // namespace

void HandUpdate::HandFoods() {
    for (const auto& o : listObj)
        if (o) o->SetActive(false);
    Begin(kStateFood, 0);
}

void HandUpdate::HandCaress() {
    for (const auto& o : listObj)
        if (o) o->SetActive(false);
    Begin(kStateCaress, 1);
}

void HandUpdate::HandWipeShit() {
    Begin(kStateCleanCase, 2);
    SetActiveObj(0);
}

void HandUpdate::Begin(std::string_view state, int cam) {
    if (engine::Animator* anim = m_Anim.Get()) {
        if (anim->HasState(state))
            anim->Play(state, 0.0f);
        else
            engine::Log::Warning("HandUpdate '" + name() + "': no animation \"" + std::string(state) + "\"");
    }
    // state_ is only a view of the text, so the name passed in must outlive the clip; the
    // constants above do.
    state_ = state;
    playing_ = true;
    elapsed_ = 0.0f;
    // A clip of 1.5 s gets 3.5 s to raise its end event. With no clip found the limit is the 2 s
    // grace alone.
    limit_ = ClipSeconds(state) + kEndEventGraceSeconds;
    SetAciveCam(cam);
}

float HandUpdate::ClipSeconds(std::string_view state) const {
    const engine::Animator* anim = m_Anim.Get();
    if (!anim || !anim->controller()) return 0.0f;
    int index = anim->controller()->FindState(state);
    if (index < 0) return 0.0f;
    const engine::AnimatorStateData& s = anim->controller()->states[std::size_t(index)];
    float rate = s.speed * anim->speed();
    // A 3 s clip at state speed 1.5 and animator speed 1 lasts 2 s. A rate of zero or below falls
    // back to the plain length instead of dividing by it.
    return rate > 0.0f ? s.length / rate : s.length;
}

void HandUpdate::SetAciveCam(int id) {
    for (int i = 0; i < int(listCam.size()); ++i)
        if (engine::GameObject* cam = listCam[std::size_t(i)].Get()) cam->SetActive(i == id);
    ShowMainView(false);
    if (GameController* gc = GameController::ins) {
        // Whoever held the player before keeps the hold; this close-up only releases its own.
        if (!gc->isLockPlayer) lockedPlayer_ = true;
        gc->isLockPlayer = true;
    }
}

void HandUpdate::SetActiveObj(int id) {
    for (int i = 0; i < int(listObj.size()); ++i)
        if (engine::GameObject* o = listObj[std::size_t(i)].Get()) o->SetActive(i == id);
}

void HandUpdate::EventEndWipeShit() {
    Excrement* e = excrement.Get();
    if (!e) return;
    if (NPC_Pet* pet = e->pet.Get()) {
        engine::GameObject* go = e->gameObject();
        // The pet's list drops this object before it is switched off, and dead references go with
        // it.
        std::erase_if(pet->listExcrement, [go](const auto& ref) { return !ref || ref.Get() == go; });
    }
    e->gameObject()->SetActive(false);
    excrement = nullptr;
}

void HandUpdate::Release() {
    // Cleared first, so that the OnDisable raised by ResetData's switch-off does not release a
    // second time.
    playing_ = false;
    for (const auto& cam : listCam)
        if (cam) cam->SetActive(false);
    ShowMainView(true);
    if (lockedPlayer_) {
        if (GameController* gc = GameController::ins) gc->isLockPlayer = false;
        lockedPlayer_ = false;
    }
    excrement = nullptr;
}

void HandUpdate::ResetData() {
    Release();
    gameObject()->SetActive(false);
}

void HandUpdate::OnDisable() {
    // Its cage went away mid-clip (a sold fixture): the player must not stay held.
    if (playing_) Release();
}

bool HandUpdate::OnAnimationEvent(std::string_view eventName) {
    // This event closes whichever close-up is playing, while EventEndWipeShit below removes the
    // droppings and leaves the view up.
    if (eventName == "EventEndFoods") {
        if (playing_) ResetData();
        return true;
    }
    if (eventName == "EventEndWipeShit") {
        EventEndWipeShit();
        return true;
    }
    return false;
}

void HandUpdate::Update() {
    if (!playing_) return;
    elapsed_ += engine::Time::deltaTime();
    if (elapsed_ <= limit_) return;
    engine::Log::Warning(engine::Str("HandUpdate '", name(), "': the \"", state_, "\" close-up raised no end event in ",
                                     engine::FormatGeneral(limit_), " s; ended"));
    // The droppings go whether or not the clip said so: the player saw them wiped.
    if (state_ == kStateCleanCase) EventEndWipeShit();
    ResetData();
}

} // namespace Tovanix
