#include "engine/ui/UiKinds.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

#include <typeinfo>
#include <vector>

namespace engine {

unsigned UiKindOf(const Component* c) {
    // Few component types exist, so a short list of type_info addresses searched linearly is
    // the quickest; an address not seen yet is matched by type equality before casting.
    thread_local std::vector<std::pair<const std::type_info*, unsigned>> known;
    const std::type_info* type = &typeid(*c);
    for (auto& [t, kind] : known)
        if (t == type) return kind;
    for (auto& [t, kind] : known)
        if (*t == *type) {
            unsigned k = kind;
            known.emplace_back(type, k);
            return k;
        }
    unsigned kind = (dynamic_cast<const RectTransform*>(c) ? kUiRect : 0u) |
                    (dynamic_cast<const Canvas*>(c) ? kUiCanvas : 0u) |
                    (dynamic_cast<const Graphic*>(c) ? kUiGraphic : 0u) |
                    (dynamic_cast<const CanvasGroup*>(c) ? kUiCanvasGroup : 0u) |
                    (dynamic_cast<const LayoutGroup*>(c) ? kUiLayoutGroup : 0u) |
                    (dynamic_cast<const RectMask*>(c) ? kUiRectMask : 0u);
    known.emplace_back(type, kind);
    return kind;
}

} // namespace engine
