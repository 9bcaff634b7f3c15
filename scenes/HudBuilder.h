#pragma once
// The game scene's HUD canvas with its UIInGame, wired to the day clock's strip and texts.
namespace Tovanix {
class InforNewDay;
class UIInGame;
} // namespace Tovanix

namespace scenes {

struct StoreTexts;

Tovanix::UIInGame* BuildHud(const StoreTexts& texts, Tovanix::InforNewDay& day);

} // namespace scenes
