#include "game/world/Garbage.h"

#include "engine/Transform.h"

namespace Tovanix {

void Garbage::SaveData() {
    if (!dataGarbage) dataGarbage = std::make_shared<DataGarbage>();
    dataGarbage->idGarbage = idGarbage;
    dataGarbage->pos = transform()->position();
    dataGarbage->rot = transform()->eulerAngles();
}

void Garbage::LoadData() {
    if (!dataGarbage) return;
    idGarbage = dataGarbage->idGarbage;
    transform()->SetPosition(dataGarbage->pos);
    transform()->SetEulerAngles(dataGarbage->rot);
}

} // namespace Tovanix
