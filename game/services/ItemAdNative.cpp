/*
 * Records layout sizes from rectangles: the item's height at start, the background's size in the
 * edit step.
 */
#include "game/services/ItemAdNative.h"

void ItemAdNative::Start() {
    if (itemRect) originalHeight = itemRect->rect().height;
}

void ItemAdNative::OnValidate() {
    if (!autoUseBgSize || !bg) return;
    if (engine::RectTransform* r = bg->rectTransform()) limitFitSize = r->rect().size();
    // Clearing the flag makes this a one-time copy, so a limitFitSize edited later is kept.
    autoUseBgSize = false;
}
