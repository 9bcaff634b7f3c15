/*
 * Writes a rack's price text and switches its highlight; without the text or outline reference,
 * calls do nothing and the text reads empty.
 */
#include "game/world/PriceOnShelf.h"

namespace Tovanix {

void PriceOnShelf::SetText(const std::string& text) {
    if (txtProductPrice && txtProductPrice->text() != text) txtProductPrice->SetText(text);
}

const std::string& PriceOnShelf::text() const {
    static const std::string empty;
    return txtProductPrice ? txtProductPrice->text() : empty;
}

void PriceOnShelf::SetOutline(bool on) {
    if (outlinable) outlinable->outline = on;
}

} // namespace Tovanix
