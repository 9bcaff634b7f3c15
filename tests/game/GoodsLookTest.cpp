// Goods units as the store draws them: each kind in its family's figure, kept inside the room
// its collider and slot give it, told apart from the other kinds of its family by colour, and
// shown once their box is opened.
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/physics/Collider.h"
#include "game/world/Box.h"
#include "game/world/GameController.h"
#include "game/world/Goods.h"
#include "game/world/GoodsType.h"
#include "game/world/PoolingObj.h"
#include "tests/game/StoreSceneSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Tovanix;
using engine::GameObject;
using engine::MeshRenderer;
using engine::Transform;
using engine::Vector3;

// Fixture for the look of goods units. It mostly examines the templates in the object pool instead
// of spawned units, so every kind can be checked without filling the store. Child 0 of a unit is
// its model, and the helpers look only at the parts below it.
class GoodsLook : public gametest::RealStoreTest {
protected:
    // Gives null for a kind with no spawn id. The pool exists only once the store has started, so
    // call Start first.
    static const GameObject* TemplateOf(GoodsType type) {
        const int id = GameController::IdSpawnGoods(type);
        return id >= 0 ? PoolingObj::ins->listGoods[std::size_t(id)].Get() : nullptr;
    }
    // A template is never active in the hierarchy: a part shows when no object between it and
    // the unit is switched off (child 0 aside, which only the box and the rack switch).
    static bool Shown(const Transform* t, const Transform* model) {
        // Climbs from the part to the model and gives up at the first object switched off. If it
        // runs out of parents the part is not under this model, and the result is false.
        for (; t && t != model; t = t->parent())
            if (!t->gameObject()->activeSelf()) return false;
        return t == model;
    }
    static std::vector<const MeshRenderer*> Parts(const GameObject* unit) {
        const Transform* model = unit->transform()->GetChild(0);
        std::vector<const MeshRenderer*> out;
        // Inactive objects have to be included, as the whole template is inactive; Shown then
        // sorts out the parts that are really hidden. The unit must have at least one child.
        for (const MeshRenderer* r : model->gameObject()->GetComponentsInChildren<MeshRenderer>(true))
            if (Shown(r->transform(), model)) out.push_back(r);
        return out;
    }
    static std::set<std::string> ShownNodes(const GameObject* unit) {
        std::set<std::string> out;
        for (const MeshRenderer* r : Parts(unit)) out.insert(r->gameObject()->name());
        return out;
    }
};

// Walks the whole range of the enum and skips values that are not goods, so a newly added kind is
// tested without changing this list.
std::vector<GoodsType> EveryGoodsKind() {
    std::vector<GoodsType> out;
    for (int i = 0; i < kGoodsTypeCount; ++i)
        if (IsGoodsType(GoodsType(i))) out.push_back(GoodsType(i));
    return out;
}

TEST_F(GoodsLook, EveryKindWearsItsFamilysFigureInsideItsOwnRoom) {
    Start();
    // Groups the kinds by the figure they use, for the colour comparison in the second half.
    std::map<std::string, std::vector<GoodsType>> byFigure;
    for (GoodsType type : EveryGoodsKind()) {
        SCOPED_TRACE(std::string(GoodsTypeName(type)));
        const GameObject* unit = TemplateOf(type);
        ASSERT_NE(unit, nullptr);
        ASSERT_GT(unit->transform()->childCount(), 0);
        const GameObject* model = unit->transform()->GetChild(0)->gameObject();
        const auto* instance = model->GetComponent<engine::ModelInstance>();
        ASSERT_NE(instance, nullptr) << "drawn from a figure file";
        ASSERT_FALSE(instance->model()->isPlaceholder()) << instance->model()->error();
        byFigure[instance->model()->label()].push_back(type);

        // Every part within the collider's box, which is the slot's room: units side by side never meet.
        const auto* collider = unit->GetComponent<engine::BoxCollider>();
        ASSERT_NE(collider, nullptr);
        // Centre minus and plus half the size give the collider's corners in the unit's own space.
        // The extra 0.001 on each side allows for rounding.
        const Vector3 lo = collider->center() - collider->size() * 0.5f - Vector3(1e-3f);
        const Vector3 hi = collider->center() + collider->size() * 0.5f + Vector3(1e-3f);
        const std::vector<const MeshRenderer*> parts = Parts(unit);
        ASSERT_FALSE(parts.empty());
        for (const MeshRenderer* r : parts)
            for (int corner = 0; corner < 8; ++corner) {
                // The three bits of corner choose the side on x, y and z: corner 5 is binary 101
                // and gives +x, -y, +z. Each point goes from the part to the world and back into
                // the unit's space, so turns and scales in between are counted.
                const Vector3 sign(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
                const Vector3 p = unit->transform()->InverseTransformPoint(r->transform()->TransformPoint(r->center + sign * r->size));
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, lo)) && glm::all(glm::lessThanEqual(p, hi)))
                    << r->gameObject()->name() << " reaches out of the unit's room";
            }
        const auto* goods = unit->GetComponent<Goods>();
        ASSERT_TRUE(goods->outlinable);
        EXPECT_TRUE(std::find(parts.begin(), parts.end(), goods->outlinable.Get()) != parts.end())
            << "the outline goes on a part that shows";
    }

    // Kinds sharing a figure differ in colour, so a rack of one never looks like a rack of another.
    EXPECT_GE(byFigure.size(), 7u) << "bags, cans, bottles, boxes, trays, bones, toys, bowls";
    // Colours become whole numbers from 0 to 255, so tiny float differences do not make two kinds
    // count as different. Being a set, the result ignores the order of parts and repeated colours.
    auto colours = [&](GoodsType type) {
        std::set<std::vector<int>> out;
        for (const MeshRenderer* r : Parts(TemplateOf(type))) {
            const auto& c = r->material.color;
            out.insert({int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))});
        }
        return out;
    };
    // Compares each pair once, so four kinds make six comparisons. Two kinds may share some
    // colours as long as their full sets differ.
    for (const auto& [figure, kinds] : byFigure)
        for (std::size_t i = 0; i < kinds.size(); ++i)
            for (std::size_t j = i + 1; j < kinds.size(); ++j)
                EXPECT_NE(colours(kinds[i]), colours(kinds[j]))
                    << GoodsTypeName(kinds[i]) << " and " << GoodsTypeName(kinds[j]) << " look alike in " << figure;
}

TEST_F(GoodsLook, AToyShowsOnlyItsOwnKindOfTheFamilysFigure) {
    Start();
    struct Case {
        GoodsType type;
        std::set<std::string> shown;
    } cases[] = {
        {GoodsType::Tennis_Ball, {"ball", "seam"}},
        {GoodsType::Color_Cube, {"cube", "cube_face"}},
    };
    for (const Case& c : cases) {
        const GameObject* unit = TemplateOf(c.type);
        ASSERT_NE(unit, nullptr);
        // Names are compared as a set, so a part left on from another toy fails the check just as
        // a missing one does.
        EXPECT_EQ(ShownNodes(unit), c.shown) << GoodsTypeName(c.type);
        // Standing centred on the unit's origin, not where the part sat in the family's figure.
        Vector3 lo(1e9f), hi(-1e9f);
        // Measures the spread of the parts' centres, starting from reversed extremes so that the
        // first part sets both ends. Only the middle on x and z has to be near zero; height is not
        // checked.
        for (const MeshRenderer* r : Parts(unit)) {
            const Vector3 p = unit->transform()->InverseTransformPoint(r->transform()->TransformPoint(r->center));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_NEAR((lo.x + hi.x) * 0.5f, 0.0f, 0.01f) << GoodsTypeName(c.type);
        EXPECT_NEAR((lo.z + hi.z) * 0.5f, 0.0f, 0.01f) << GoodsTypeName(c.type);
    }
}

TEST_F(GoodsLook, AnOpenedBoxShowsItsUnitsAndAClosedOneHidesThem) {
    Start();
    GameController& gc = *GameController::ins;
    for (GoodsType type : {GoodsType::Chicken_Pate, GoodsType::Tennis_Ball, GoodsType::BeefSausage}) {
        SCOPED_TRACE(std::string(GoodsTypeName(type)));
        // The new box is appended to the controller's list, so it is the last entry there.
        gc.SpawnBox(GameController::IdSpawnBox(type), 0);
        Box* box = gc.listBox.back().Get();
        ASSERT_NE(box, nullptr);
        h.Frames(1);
        ASSERT_FALSE(box->listGoodsObj.empty());
        // Counts the units whose model is active together with all its parents. Empty entries are
        // not counted, yet the open check compares with the full length of the list, so a missing
        // unit makes it fail.
        auto drawn = [&] {
            int n = 0;
            for (const auto& unit : box->listGoodsObj)
                if (unit && unit->transform()->GetChild(0)->gameObject()->activeInHierarchy()) ++n;
            return n;
        };
        EXPECT_EQ(drawn(), 0) << "closed";
        box->OpenBox();
        h.Frames(1);
        EXPECT_EQ(drawn(), int(box->listGoodsObj.size())) << "open";
    }
}

} // namespace
