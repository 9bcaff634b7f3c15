#pragma once
// The customer templates of the pool: one per gender, each with its bodies (the VIP guest's
// last), the hand point, the cash and card props, the voice, the speech bubble and an animator
// whose controller has every state a customer plays, with the events its clips raise.
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "game/people/TypeGender.h"

#include <memory>
#include <string>
#include <vector>

class PoolingObj;

namespace scenes {

// The customer's animator controller of a gender: 18 states and their events.
std::shared_ptr<const engine::AnimatorController> CustomerController(Tovanix::TypeGender gender);

// The bodies of one template under `parent`, the VIP guest's last: figure instances in two
// colourings of the gender's model and the VIP model, their own animators off.
std::vector<engine::GameObject*> BuildCustomerBodies(engine::Transform* parent, Tovanix::TypeGender gender);

// One customer template of `gender`, its bubble lines given.
engine::GameObject* BuildCustomerTemplate(Tovanix::TypeGender gender, const std::vector<std::string>& bubbleLines);

// The female and the male template, appended to pool.listNPC. The bubble lines come from the
// store texts.
void BuildCustomerTemplates(PoolingObj& pool);

} // namespace scenes
