// What a player sees of the store that can be checked without a window: units side by side on
// their boards and in their boxes, the boxes' flaps and labels, the catalogue's panels clear of
// the delivery widget and the banner's strip, the sign's word, and the city's lit windows.
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/world/Box.h"
#include "game/world/BoxLid.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GameController.h"
#include "game/world/Goods.h"
#include "game/world/InforNewDay.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "game/world/Sky.h"
#include "game/world/StoreSign.h"
#include "scenes/FixtureTemplates.h"
#include "scenes/WorldTemplates.h"
#include "sdk/MediationAds.h"
#include "tests/game/StoreSceneSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Tovanix;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Loads the shipped game scene without a window and measures what the player would see: slot
// points against the boards and boxes that hold them, canvas rectangles against reserved screen
// areas, sign words and material flags. The slot tests compare units pairwise through Apart and
// take expected counts from the catalogue through Quantity; the panel test reduces each graphic to
// the rectangle left after scroll clipping. Scene tests call Start before they touch a singleton
// such as GameController::ins, because gc() dereferences it unchecked. After a state change they
// run a frame or two, so that the components that follow that state can catch up before they are
// read.
class StoreLook : public gametest::RealStoreTest {
protected:
    static GameController& gc() { return *GameController::ins; }
    // Takes the first catalogue row of this type that has a market price. Without one it returns
    // -1, which no list size can equal, so the count checks that use it fail instead of passing by
    // accident.
    static int Quantity(GoodsType type) {
        for (const auto& row : gc().dataPriceGoods->priceGoods)
            if (row.goodsType == type && row.priceMarket) return row.priceMarket->quantity;
        return -1;
    }
};

// Footprints (x, z) of two units at a and b do not overlap.
bool Apart(Vector3 a, Vector3 b, Vector3 unit) {
    // A gap on one axis is enough, and height counts too, so units stacked straight above each
    // other are apart. The 1e-4 slack lets faces touch: with units 0.1 wide, centres 0.1 apart
    // pass and centres 0.09 apart need a gap on another axis.
    return std::fabs(a.x - b.x) >= unit.x - 1e-4f || std::fabs(a.z - b.z) >= unit.z - 1e-4f ||
           std::fabs(a.y - b.y) >= unit.y - 1e-4f;
}

// Needs no scene, since the layout function is called directly for each count from 1 to 27.
TEST(SlotLayout, EveryCountFitsSideBySideOnTheBoard) {
    // The vector's y is the board's depth and is compared with the points' z below.
    const Vector2 board(1.22f, 0.5f); // a single dry rack's compartment
    for (int count = 1; count <= 27; ++count) {
        const auto points = scenes::SlotLayout(count, board, scenes::kGoodsUnitSize, scenes::kGoodsGap);
        ASSERT_EQ(int(points.size()), count);
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].y, 0.0f) << count << " units, unit " << i << " stands on the board";
            // Points are unit centres, so half a unit is added before comparing with half the
            // board: on this board the outer face may reach 0.61 from the middle in x and 0.25 in
            // z.
            EXPECT_LE(std::fabs(points[i].x) + scenes::kGoodsUnitSize.x * 0.5f, board.x * 0.5f + 1e-4f) << count;
            EXPECT_LE(std::fabs(points[i].z) + scenes::kGoodsUnitSize.z * 0.5f, board.y * 0.5f + 1e-4f) << count;
            for (std::size_t j = i + 1; j < points.size(); ++j)
                EXPECT_TRUE(Apart(points[i], points[j], scenes::kGoodsUnitSize)) << count << " units: " << i << ", " << j;
        }
    }
}

// Walks the pool's fixture templates, not placed fixtures, down through racks to each goods type's
// list of points. Each type is checked by itself, as the points of different types on one rack may
// share the same space.
TEST_F(StoreLook, FixtureSlotsHoldTheCatalogueCountsSideBySideOnTheirBoards) {
    Start();
    ASSERT_NE(PoolingObj::ins, nullptr);
    int layouts = 0;
    for (const auto& ref : PoolingObj::ins->listShelves) {
        const Shelves* shelves = ref ? ref->GetComponent<Shelves>() : nullptr;
        ASSERT_NE(shelves, nullptr);
        for (const auto& rackRef : shelves->listRack) {
            const Rack* rack = rackRef.Get();
            ASSERT_NE(rack, nullptr);
            engine::Transform* boardT = rack->transform()->Find("Board");
            ASSERT_NE(boardT, nullptr) << ref->name();
            const auto* board = boardT->gameObject()->GetComponent<engine::MeshRenderer>();
            // Corners of the board in local coordinates, taking its position as its centre. They
            // are compared with the points' local positions, so the board and the points must keep
            // the same parent space.
            const Vector3 lo = boardT->localPosition() - board->size * 0.5f, hi = boardT->localPosition() + board->size * 0.5f;
            for (const GoodsLocation& loc : rack->listGoodsLocation) {
                const bool pet = GameController::IsPet(loc.goodsType);
                const Vector3 unit = pet ? scenes::kPetSize : scenes::kGoodsUnitSize;
                // A pet has its compartment to itself; other goods need exactly one point per unit
                // of the catalogue quantity.
                EXPECT_EQ(int(loc.listPoint.size()), pet ? 1 : Quantity(loc.goodsType))
                    << ref->name() << " " << GoodsTypeName(loc.goodsType);
                std::vector<Vector3> at;
                for (const auto& p : loc.listPoint) at.push_back(p->transform()->localPosition());
                for (std::size_t i = 0; i < at.size(); ++i) {
                    const Vector3 a = at[i];
                    // A point marks the underside of its unit, so it must lie on the board's top
                    // face, not half a unit above it.
                    EXPECT_NEAR(a.y, hi.y, 1e-4f) << "on the board's top";
                    EXPECT_TRUE(a.x - unit.x * 0.5f >= lo.x - 1e-4f && a.x + unit.x * 0.5f <= hi.x + 1e-4f &&
                                a.z - unit.z * 0.5f >= lo.z - 1e-4f && a.z + unit.z * 0.5f <= hi.z + 1e-4f)
                        << ref->name() << " " << GoodsTypeName(loc.goodsType) << " unit " << i << " hangs off the board";
                    for (std::size_t j = i + 1; j < at.size(); ++j)
                        EXPECT_TRUE(Apart(a, at[j], unit)) << ref->name() << " " << GoodsTypeName(loc.goodsType) << ": units "
                                                           << i << " and " << j << " meet";
                }
                ++layouts;
            }
        }
    }
    // Guards against an empty pass: if the pool or the location lists were empty, the loops above
    // would check nothing and still succeed.
    EXPECT_GT(layouts, 50);
}

// The first half reads the box templates for three sample types; the second spawns a live box,
// because the flaps change only as frames run.
TEST_F(StoreLook, BoxesPackTheirUnitsApartAndShowWhatTheyHoldAndWhetherTheyAreOpen) {
    Start();
    for (GoodsType type : {GoodsType::Chicken_Pate, GoodsType::Bone, GoodsType::FreshMilk}) {
        const int id = GameController::IdSpawnBox(type);
        ASSERT_GE(id, 0);
        const GameObject* tmpl = PoolingObj::ins->listBoxPref[std::size_t(id)].Get();
        const Box* proto = tmpl->GetComponent<Box>();
        ASSERT_EQ(int(proto->listPoint.size()), Quantity(type)) << GoodsTypeName(type);
        for (std::size_t i = 0; i < proto->listPoint.size(); ++i) {
            const Vector3 a = proto->listPoint[i]->transform()->localPosition();
            // The limits are half extents around the box's origin, so the outer face of a unit is
            // what must stay within 0.3 in x and 0.25 in z.
            EXPECT_LE(std::fabs(a.x) + scenes::kGoodsUnitSize.x * 0.5f, 0.3f) << "inside the box";
            EXPECT_LE(std::fabs(a.z) + scenes::kGoodsUnitSize.z * 0.5f, 0.25f);
            // As on the racks, y is the unit's underside, so its full height is added.
            EXPECT_LE(a.y + scenes::kGoodsUnitSize.y, 0.18f + 1e-4f) << "under the flaps";
            for (std::size_t j = i + 1; j < proto->listPoint.size(); ++j)
                EXPECT_TRUE(Apart(a, proto->listPoint[j]->transform()->localPosition(), scenes::kGoodsUnitSize))
                    << GoodsTypeName(type) << " units " << i << " and " << j;
        }
        // One matching text anywhere under the template is enough. For a pack of 12 the search is
        // for "x12".
        bool named = false;
        for (const auto* t : tmpl->GetComponentsInChildren<engine::Text>(true))
            named = named || t->text().find(proto->listPoint.empty() ? "" : "x" + std::to_string(Quantity(type))) !=
                                 std::string::npos;
        EXPECT_TRUE(named) << GoodsTypeName(type) << " carries a label with its pack size";
    }

    // The new box is expected at the end of listBox, which is why back() is read right after the
    // spawn.
    gc().SpawnBox(GameController::IdSpawnBox(GoodsType::Chicken_Pate), 0);
    Box* box = gc().listBox.back().Get();
    ASSERT_NE(box, nullptr);
    auto* flaps = box->GetComponent<BoxLid>();
    ASSERT_NE(flaps, nullptr);
    h.Frames(1);
    EXPECT_TRUE(flaps->lid->activeSelf()) << "a closed box shows its flaps";
    box->OpenBox();
    h.Frames(1);
    EXPECT_FALSE(flaps->lid->activeSelf()) << "an open box shows its goods";
}

// The canvas rectangle of an element, clipped by the scroll views it sits in.
struct Area {
    Vector2 lo, hi;
    // Zero or negative extent on either axis counts as empty, which is also how Clip reports
    // rectangles that do not meet.
    bool empty() const { return !(lo.x < hi.x && lo.y < hi.y); }
    // The corners of a disjoint pair come out crossed: x 0..4 clipped by 6..9 gives 6..4, which
    // empty() recognises. Rectangles that only share an edge do not overlap.
    Area Clip(const Area& o) const { return {glm::max(lo, o.lo), glm::min(hi, o.hi)}; }
    bool Overlaps(const Area& o) const { return !Clip(o).empty(); }
};

// Grows from the first corner over all of them, so the result does not depend on corner order; a
// rotated element gets its axis-aligned bounds.
Area AreaOf(const engine::RectTransform* rt) {
    auto c = rt->GetCanvasCorners();
    Area a{c[0], c[0]};
    for (const Vector2& p : c) {
        a.lo = glm::min(a.lo, p);
        a.hi = glm::max(a.hi, p);
    }
    return a;
}

Area Shown(const engine::Graphic* g) {
    Area a = AreaOf(g->GetComponent<engine::RectTransform>());
    // Starts at the parent, so a graphic is not clipped by a scroll view on its own object. Nested
    // scroll views each cut the area further.
    for (engine::Transform* t = g->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<engine::ScrollRect>()) a = a.Clip(AreaOf(engine::RectTransform::Of(t->gameObject())));
    return a;
}

TEST_F(StoreLook, CataloguePanelsKeepClearOfTheDeliveryWidgetAndTheBannerStrip) {
    Start();
    GameObject* hud = GameObject::Find("HUD");
    ASSERT_NE(hud, nullptr);
    const Area screen = AreaOf(engine::RectTransform::Of(hud));
    engine::Transform* window = hud->transform()->Find("PanelShop/Window");
    engine::Transform* widget = hud->transform()->Find("DeliveryTime/Widget");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(widget, nullptr);
    const Area widgetArea = AreaOf(engine::RectTransform::Of(widget->gameObject()));
    // The full width of the screen, from its bottom edge up to the banner's height.
    const Area strip{screen.lo, {screen.hi.x, screen.lo.y + sdk::kBannerBarSize.y}};
    EXPECT_GE(widgetArea.lo.x, screen.lo.x);
    EXPECT_LE(widgetArea.hi.y, screen.hi.y);

    window->gameObject()->SetActive(true);
    // Every page in turn, as its tab shows it.
    const char* pages[] = {"PageShop", "PageLicenses", "PageRewards"};
    for (const char* name : pages) {
        engine::Transform* page = window->Find(name);
        ASSERT_NE(page, nullptr) << name;
        // Exactly one page is active at a time; otherwise graphics of another page would be
        // measured under this page's name.
        for (engine::Transform* p : {window->Find("PageShop"), window->Find("PageLicenses"), window->Find("PageRewards")})
            p->gameObject()->SetActive(p == page);
        h.Frames(1);
        int checked = 0;
        for (const auto* g : window->gameObject()->GetComponentsInChildren<engine::Graphic>()) {
            if (g->transform() == window) continue; // the backdrop fills the screen behind it all
            const Area a = Shown(g);
            // Rows scrolled out of view have no visible area and cannot cover anything.
            if (a.empty()) continue;
            ++checked;
            EXPECT_FALSE(a.Overlaps(widgetArea)) << name << ": " << g->gameObject()->name() << " under the delivery widget";
            EXPECT_FALSE(a.Overlaps(strip)) << name << ": " << g->gameObject()->name() << " in the banner's strip";
        }
        // A page that showed next to nothing would pass the overlap checks without proving
        // anything.
        EXPECT_GT(checked, 3) << name;
    }
}

TEST_F(StoreLook, TheSignShowsTheStoresStatus) {
    // WordFor works without a scene, so the mapping is checked before Start: 1 alone gives OPEN
    // among the values tried.
    EXPECT_EQ(StoreSign::WordFor(1), "OPEN");
    for (int status : {0, 2, -1}) EXPECT_EQ(StoreSign::WordFor(status), "CLOSED") << status;

    Start();
    StoreSign* sign = gc().board ? gc().board->GetComponent<StoreSign>() : nullptr;
    ASSERT_NE(sign, nullptr);
    ASSERT_EQ(sign->faces.size(), 2u);
    // Reads the faces anew on each call, so one helper serves every state up to the restart.
    auto words = [&] {
        std::vector<std::string> out;
        for (auto& f : sign->faces) out.push_back(f->text());
        return out;
    };
    EXPECT_EQ(gc().statusStore, 0);
    EXPECT_EQ(words(), (std::vector<std::string>{"CLOSED", "CLOSED"}));

    gc().statusStore = 1; // as a tap on the sign does
    // Setting the field is only half of a tap; this call applies it, and the next frame brings the
    // sign into line.
    gc().SetStatusStore();
    h.Frames(1);
    EXPECT_EQ(words(), (std::vector<std::string>{"OPEN", "OPEN"}));

    InforNewDay::ins->ResetDay(); // the day ends: the store closes
    h.Frames(1);
    EXPECT_EQ(words(), (std::vector<std::string>{"CLOSED", "CLOSED"}));

    // The sign pointer and words() belong to the scene before the restart, so the sign is looked
    // up again.
    Restart(); // the stored status comes back on the sign
    EXPECT_EQ(GameController::ins->board->GetComponent<StoreSign>()->faces[0]->text(), "CLOSED");
}

TEST_F(StoreLook, TheCitysWindowsLightUpAtNight) {
    Start();
    ASSERT_NE(Sky::ins, nullptr);
    ASSERT_GE(Sky::ins->materialCity.size(), 10u);
    for (auto& ref : Sky::ins->materialCity) {
        const engine::Renderer* r = ref.Get();
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->material.texture.empty()) << r->gameObject()->name() << ": the facade masks the glow to windows";
        // The glow colour is already set by day; the emission flag alone decides whether it shows.
        EXPECT_GT(r->material.emissionColor.r, 0.5f);
        EXPECT_FALSE(r->material.emission) << "dark by day";
    }
    // The constant stands for 21:00 here, as three hours, or 10800 seconds, before it is 18:00.
    InforNewDay::ins->currentTime = GameController::kEndOfDaySeconds - 3.0f * 3600.0f; // 18:00
    h.Frames(2);
    for (auto& ref : Sky::ins->materialCity) EXPECT_TRUE(ref->material.emission) << ref->gameObject()->name();
}

} // namespace
