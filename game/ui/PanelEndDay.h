#pragma once
// The end-of-day report. For now the record it shows and its two openings.
#include "engine/Component.h"
#include "game/ui/DataEndDay.h"

namespace Tovanix {

class PanelEndDay : public engine::Component {
    ENGINE_COMPONENT(PanelEndDay)

    DataEndDay dataEndDay; // the record shown

    // Fills the report from the running record; 0 charges the tax, 1 refunds it.
    void LoadData(int idFree);
    void OpenPanel();
};

} // namespace Tovanix
