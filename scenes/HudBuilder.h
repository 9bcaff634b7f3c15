#pragma once
// The game scene's HUD canvas with its UIInGame, wired to the day clock's strip and texts.
namespace engine {
class GameObject;
}
namespace Tovanix {
class InforNewDay;
class TxtInforWrong;
class UIInGame;
} // namespace Tovanix

namespace scenes {

struct StoreTexts;

Tovanix::UIInGame* BuildHud(const StoreTexts& texts, Tovanix::InforNewDay& day);
// The floating money delta's template (the pool's first UI template).
engine::GameObject* MakeFloatingMoneyTemplate();
// The toast's template: a dark strip with the line, stretched in from its centre.
Tovanix::TxtInforWrong* MakeToastTemplate();

} // namespace scenes
