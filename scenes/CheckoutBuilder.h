#pragma once
// The checkout counter's pieces around a counter the store already stands: the queue, the
// counter's places and the bag, the cashier's view, the cash board and the counter's texts,
// and on the HUD the two payment panels, the VIP guest's tip popup, the leave button and the
// toast line.

namespace Tovanix {
class CheckOut;
class UIInGame;
} // namespace Tovanix

namespace scenes {

// Under the counter's object (its +z side is the customers'):
//   QueuePoint0..3       the queue, from the counter toward the door (-x, +z)
//   PointGoods0..8       places for the laid-out goods on the desk top
//   Bag                  where scanned goods jump to (PointMoveGoods)
//   PointNpcSalesperson  where a hired cashier stands, behind the desk
//   CamCheckOut          the checkout view, a virtual camera that outranks the player's
//   CashBoard, Register, Terminal, PaymentConnect   the world texts
// Under the HUD canvas: BtnLeaveCheckOut, PanelCastPayment, PanelBankCard, PanelNpcVipTip,
// InforWrong, and SalePerson/Attention. Sets the counter's and the HUD's fields.
void BuildCheckout(Tovanix::CheckOut& checkOut, Tovanix::UIInGame& hud);

} // namespace scenes
