/*
 * Switches between a service page and a staff page. Clicks and Open all go through SelectTab,
 * which sets highlights and pages from one flag so that they agree. The staff button depends on a
 * saved purchase, which is read again at each opening.
 */
#include "game/people/PanelService.h"

#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "game/people/BtnService.h"
#include "game/people/BtnStaff.h"

namespace Tovanix {

namespace {

void Selected(const engine::Ref<engine::Button>& tab, bool on) {
    // A tab without children has no highlight to switch, and GetChild(0) would have nothing to
    // return.
    if (engine::Button* b = tab.Get(); b && b->transform()->childCount() > 0)
        b->transform()->GetChild(0)->gameObject()->SetActive(on);
}

} // namespace

void PanelService::Awake() {
    PopupPanel::Awake();
    if (engine::Button* b = btnService.Get()) b->onClick().AddListener([this] { OnClickService(); });
    if (engine::Button* b = btnStaff.Get()) b->onClick().AddListener([this] { OnClickStaff(); });
}

void PanelService::Start() { ActiveBtnStaff(); }

void PanelService::Open() {
    // The tab and the staff button are set before the panel opens, so it does not appear with the
    // previous choice.
    SelectTab(false);
    ActiveBtnStaff();
    OpenPanel();
}

void PanelService::ActiveBtnStaff() {
    // A missing key reads as 0, which keeps the button hidden.
    if (engine::Button* b = btnStaff.Get())
        b->gameObject()->SetActive(engine::PlayerPrefs::GetInt(BtnService::SaveKey(1), 0) == 1);
}

void PanelService::OnClickService() { SelectTab(false); }

void PanelService::OnClickStaff() { SelectTab(true); }

void PanelService::SelectTab(bool staff) {
    Selected(btnService, !staff);
    Selected(btnStaff, staff);
    // The page shown last goes off first, so the one shown draws its rows afresh.
    if (engine::GameObject* page = objService.Get()) page->SetActive(!staff);
    if (engine::GameObject* page = objStaff.Get()) page->SetActive(staff);
}

void PanelService::ActiveRow(std::size_t row, bool active) {
    // A row that is not in the list, or whose object is gone, is skipped silently.
    if (row < btnStaffs.size())
        if (BtnStaff* r = btnStaffs[row].Get()) r->ActiveBtn(active);
}

void PanelService::ActiveBtnCashier(bool active) { ActiveRow(0, active); }

void PanelService::ActiveBtnCleaningStaff(bool active) { ActiveRow(1, active); }

} // namespace Tovanix
