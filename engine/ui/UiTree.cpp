/*
 * Flattens the canvas hierarchies into a list of graphics in paint order and answers point queries
 * by scanning that list from its end. Walk descends from each root canvas, passing resolved
 * rectangles, combined group state and the clip rectangle from parent to child. Raycast takes the
 * screen point into canvas space and then into each candidate's local space. A caller may pass in
 * a list it already has, but the items hold raw pointers, so their graphics and canvases must
 * still exist.
 */
#include "engine/ui/UiTree.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

#include <optional>

namespace engine {
namespace {

struct Walk {
    Canvas* canvas;
    std::vector<UiDrawItem>* out;
    // Every Visit clears this, so it has to be used up before the children are visited.
    std::vector<Graphic*> graphics; // one element's, reused

    void Visit(GameObject* go, const RectTransform::Resolved* parent, const GroupState& inherited, bool clipped,
               const Rect& clip) {
        if (!go->activeSelf()) return;
        RectTransform* rt = nullptr;
        LayoutGroup* layout = nullptr;
        bool masks = false, groups = false;
        graphics.clear();
        for (auto& c : go->components()) {
            Component* comp = c.get();
            unsigned kind = UiKindOf(comp);
            if (!kind) continue;
            // Read before the enabled test below, so the rectangle counts whatever the component's
            // enabled flag says.
            if (kind & kUiRect) rt = static_cast<RectTransform*>(comp);
            if ((kind & kUiCanvas) && !comp->enabled()) return; // a disabled canvas hides its tree
            if (!comp->enabled()) continue;
            if ((kind & kUiLayoutGroup) && !layout) layout = static_cast<LayoutGroup*>(comp);
            if (kind & kUiRectMask) masks = true;
            if (kind & kUiCanvasGroup) groups = true;
            if (kind & kUiGraphic) graphics.push_back(static_cast<Graphic*>(comp));
        }
        RectTransform::Resolved res;
        if (rt) res = parent ? rt->ResolveUnder(*parent, false) : rt->Resolve();
        else if (parent) res = *parent;
        GroupState group = groups ? CanvasGroup::Combine(go, inherited) : inherited;

        // Emitted with the inherited clip, before this object's own mask is worked out: a mask
        // clips the children, not the graphics beside it.
        for (Graphic* g : graphics) out->push_back({g, canvas, res.canvasFromLocal, res.rect, group, clipped, clip});

        if (masks && rt) {
            // All four corners are needed once the rect is rotated. A square from (-1, -1) to (1,
            // 1) turned by 45 degrees spans about -1.41 to 1.41 on both axes, but its min and max
            // corners alone would give a width of zero.
            Vector2 lo(INFINITY), hi(-INFINITY);
            const Rect& q = res.rect;
            for (Vector2 corner : {q.min(), q.max(), Vector2(q.xMin(), q.yMax()), Vector2(q.xMax(), q.yMin())}) {
                Vector2 p = TransformPoint2(res.canvasFromLocal, corner);
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            Rect own = Rect::MinMax(lo, hi);
            // Nested masks intersect. Masks that do not overlap leave a zero-sized clip, which
            // contains no point.
            return VisitChildren(go, res, group, true, clipped ? clip.Intersect(own) : own, layout, rt);
        }
        VisitChildren(go, res, group, clipped, clip, layout, rt);
    }

    void VisitChildren(GameObject* go, const RectTransform::Resolved& res, const GroupState& group, bool clipped,
                       const Rect& clip, LayoutGroup* layout, RectTransform* rt) {
        // Has to come before the loop, so that the children resolve their rectangles after the
        // layout has been applied.
        if (layout && rt) layout->Apply(res.rect);
        Transform* t = go->transform();
        for (int i = 0; i < t->childCount(); ++i) Visit(t->GetChild(i)->gameObject(), &res, group, clipped, clip);
    }
};

} // namespace

std::vector<UiDrawItem> UiTree::CollectDrawList() {
    std::vector<UiDrawItem> out;
    // Remembers the previous list's size per thread, so a list no longer than that fills without
    // reallocating.
    thread_local std::size_t lastSize = 64;
    out.reserve(lastSize);
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        // Groups above the canvas still count.
        GameObject* go = canvas->gameObject();
        Transform* parent = go->transform()->parent();
        GroupState above = parent ? CanvasGroup::Effective(parent->gameObject()) : GroupState{};
        Walk{canvas, &out, {}}.Visit(go, nullptr, above, false, Rect());
    }
    lastSize = out.size();
    return out;
}

RaycastResult UiTree::Raycast(Vector2 screen) { return Raycast(screen, CollectDrawList()); }

RaycastResult UiTree::Raycast(Vector2 screen, const std::vector<UiDrawItem>& drawList) {
    // Each canvas maps the point once.
    std::vector<std::pair<Canvas*, std::optional<Vector2>>> mapped;
    auto canvasPoint = [&](Canvas* c) -> std::optional<Vector2> {
        for (auto& [canvas, p] : mapped)
            if (canvas == c) return p;
        Vector2 p;
        std::optional<Vector2> r;
        if (c->ScreenToCanvasPoint(screen, &p)) r = p;
        // A failed mapping is stored as well, so it is not tried again for the canvas's other
        // graphics.
        mapped.emplace_back(c, r);
        return r;
    };
    // The last item drawn lies on top, so the first match from the back wins.
    for (auto it = drawList.rbegin(); it != drawList.rend(); ++it) {
        const UiDrawItem& item = *it;
        if (!item.graphic->raycastTarget() || !item.group.blocksRaycasts) continue;
        std::optional<Vector2> p = canvasPoint(item.canvas);
        if (!p || (item.clipped && !item.clip.Contains(*p))) continue;
        glm::mat3 inv;
        if (!Invert2(item.canvasFromLocal, &inv)) continue;
        Vector2 local = TransformPoint2(inv, *p);
        if (!item.rect.Contains(local)) continue;
        RaycastResult r;
        r.gameObject = item.graphic->gameObject();
        r.graphic = item.graphic;
        r.canvas = item.canvas;
        r.screenPosition = screen;
        r.localPosition = local;
        return r;
    }
    return {};
}

} // namespace engine
