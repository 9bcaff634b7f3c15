#include "game/world/Garbage.h"

#include "engine/Transform.h"

namespace Tovanix {

void Garbage::SaveData() {
    if (!dataGarbage) dataGarbage = std::make_shared<DataGarbage>();
    dataGarbage->idGarbage = idGarbage;
    dataGarbage->pos = transform()->position();
    dataGarbage->rot = transform()->eulerAngles();
}

} // namespace Tovanix
