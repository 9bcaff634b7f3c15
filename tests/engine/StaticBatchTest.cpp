// Still meshes merged under one object: what is merged, where it stands in the batch's space, and
// that the merge is made again exactly when what it shows has changed.
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/StaticBatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

void ExpectMatrixNear(const Matrix4& a, const Matrix4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-4f) << "element [" << c << "][" << r << "]";
}

// A rack turned and moved, with slot points, and a unit of two parts in each of three slots.
struct Rack {
    StaticBatch* batch;
    Transform* rack;
    std::vector<MeshRenderer*> units; // the first part of each
    std::vector<MeshRenderer*> parts;
    Transform* elsewhere;
};

Rack MakeRack() {
    Rack s;
    GameObject* rack = GameObject::Create("rack");
    rack->transform()->SetPosition({3, 1, -2});
    rack->transform()->SetEulerAngles({0, 90, 0});
    s.rack = rack->transform();
    s.batch = rack->AddComponent<StaticBatch>();
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = GameObject::Create("slot" + std::to_string(i), s.rack);
        slot->transform()->SetLocalPosition({0.3f * float(i), 0.1f, 0});
        GameObject* unit = GameObject::Create("unit", slot->transform());
        unit->transform()->SetLocalEulerAngles({0, 20.0f * float(i), 0});
        auto* body = unit->AddComponent<MeshRenderer>();
        body->mesh = PrimitiveMesh::Cylinder;
        body->size = {0.1f, 0.2f, 0.1f};
        body->material.color = {0.2f * float(i), 0.5f, 0.9f, 1.0f};
        GameObject* cap = GameObject::Create("cap", unit->transform());
        cap->transform()->SetLocalPosition({0, 0.12f, 0});
        auto* lid = cap->AddComponent<MeshRenderer>();
        lid->size = {0.1f, 0.04f, 0.1f};
        s.units.push_back(body);
        s.parts.push_back(body);
        s.parts.push_back(lid);
    }
    s.elsewhere = GameObject::Create("elsewhere")->transform();
    return s;
}

const StaticBatch::Part* PartOf(const StaticBatch& b, const MeshRenderer* r) {
    for (const StaticBatch::Part& p : b.parts())
        if (p.renderer == r) return &p;
    return nullptr;
}

void ExpectPlaced(const StaticBatch& b, const MeshRenderer* r) {
    const StaticBatch::Part* p = PartOf(b, r);
    ASSERT_NE(p, nullptr) << r->gameObject()->Path() << " is not merged";
    EXPECT_EQ(r->batch(), &b);
    ExpectMatrixNear(p->relative, b.transform()->worldToLocalMatrix() * r->transform()->localToWorldMatrix());
    EXPECT_EQ(p->color, r->material.color);
    EXPECT_EQ(p->mesh, r->mesh);
    EXPECT_EQ(p->size, r->size);
}

void Settle() {
    for (int i = 0; i < StaticBatch::kStillUpdates + 1; ++i) StaticBatch::UpdateAll();
}

} // namespace

TEST(StaticBatch, MergesPlainMeshesInItsSpaceAndLeavesTheRestToDrawAlone) {
    Engine e;
    Rack s = MakeRack();
    s.units[1]->material.texture = "wood"; // a texture needs its own draw
    s.parts[3]->outline = true;            // so does an outline
    s.units[2]->material.transparent = true;
    s.units[2]->material.color.a = 0.4f;
    StaticBatch::UpdateAll();
    EXPECT_EQ(s.batch->parts().size(), 4u);
    for (MeshRenderer* r : {s.parts[0], s.parts[1], s.parts[4], s.parts[5]}) ExpectPlaced(*s.batch, r);
    for (MeshRenderer* r : {s.parts[2], s.parts[3]}) {
        EXPECT_EQ(r->batch(), nullptr) << r->gameObject()->Path();
        EXPECT_EQ(PartOf(*s.batch, r), nullptr);
    }
    // The film goes into the blended merge, apart from the opaque one.
    ASSERT_NE(PartOf(*s.batch, s.units[2]), nullptr);
    EXPECT_TRUE(PartOf(*s.batch, s.units[2])->transparent);
    EXPECT_FALSE(PartOf(*s.batch, s.parts[0])->transparent);
    EXPECT_TRUE(s.batch->HasParts(true));
    EXPECT_TRUE(s.batch->HasParts(false));
    // The cylinders are round: the renderer needs their largest size to pick a detail.
    EXPECT_NEAR(s.batch->roundSize(), 0.2f, 1e-4f);
}

TEST(StaticBatch, MergesAgainOnlyWhenWhatItShowsChanged) {
    struct Case {
        const char* what;
        std::function<void(Rack&)> change;
        bool mergedAgain;
        std::size_t parts; // merged after the change has settled
    };
    const Case cases[] = {
        {"nothing", [](Rack&) {}, false, 6},
        {"the rack moved and turned",
         [](Rack& s) {
             s.rack->SetPosition({-4, 0, 7});
             s.rack->Rotate({0, 33, 0});
         },
         false, 6},
        {"something elsewhere moved", [](Rack& s) { s.elsewhere->SetPosition({9, 9, 9}); }, false, 6},
        {"a renderer elsewhere switched on",
         [](Rack& s) { GameObject::Create("lamp", s.elsewhere)->AddComponent<MeshRenderer>(); }, false, 6},
        {"a unit moved on the rack", [](Rack& s) { s.units[0]->transform()->SetLocalPosition({0, 0.05f, 0.1f}); },
         true, 6},
        {"a unit recoloured", [](Rack& s) { s.units[1]->material.color = {1, 0, 0, 1}; }, true, 6},
        {"a unit resized", [](Rack& s) { s.units[1]->size = {0.2f, 0.2f, 0.2f}; }, true, 6},
        {"a cap outlined", [](Rack& s) { s.parts[1]->outline = true; }, true, 5},
        {"a unit taken off (switched off)", [](Rack& s) { s.units[2]->gameObject()->SetActive(false); }, true, 4},
        {"a cap's renderer disabled", [](Rack& s) { s.parts[5]->SetEnabled(false); }, true, 5},
        {"a unit carried away",
         [](Rack& s) { s.units[0]->transform()->SetParent(s.elsewhere, true); }, true, 4},
        {"a unit put on",
         [](Rack& s) {
             GameObject* unit = GameObject::Create("new unit", s.rack);
             unit->AddComponent<MeshRenderer>()->size = {0.1f, 0.1f, 0.1f};
         },
         true, 7},
        {"a unit destroyed",
         [](Rack& s) {
             Destroy(s.units[1]->gameObject());
             Engine::Current()->Tick(0.02f);
         },
         true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        Rack s = MakeRack();
        StaticBatch::UpdateAll();
        const std::uint64_t before = s.batch->version();
        std::vector<Ref<MeshRenderer>> all(s.parts.begin(), s.parts.end());
        c.change(s);
        Settle();
        EXPECT_EQ(s.batch->version() != before, c.mergedAgain);
        EXPECT_EQ(s.batch->parts().size(), c.parts);
        for (const StaticBatch::Part& p : s.batch->parts()) ExpectPlaced(*s.batch, p.renderer);
        // Whatever is not merged draws alone.
        for (const Ref<MeshRenderer>& r : all) {
            if (r && r->isActiveAndEnabled() && !PartOf(*s.batch, r.Get())) {
                EXPECT_NE(r->batch(), s.batch);
            }
        }
    }
}

// An animated figure on a rack moves its parts every frame: it is left out and drawn on its own,
// instead of the rack being merged again every frame, and comes back once it stands still.
TEST(StaticBatch, AMovingPartIsLeftOutUntilItStandsStill) {
    Engine e;
    Rack s = MakeRack();
    StaticBatch::UpdateAll();
    const std::uint64_t first = s.batch->version();
    Transform* moving = s.units[0]->transform();
    for (int frame = 0; frame < 100; ++frame) {
        moving->SetLocalEulerAngles({0, float(frame) * 3.0f, 0});
        StaticBatch::UpdateAll();
    }
    EXPECT_EQ(s.units[0]->batch(), nullptr);
    EXPECT_EQ(PartOf(*s.batch, s.units[0]), nullptr);
    const std::uint64_t whileMoving = s.batch->version();
    EXPECT_NE(whileMoving, first);
    // Once out it stays out without another merge, even when something elsewhere switches on.
    GameObject::Create("lamp", s.elsewhere)->AddComponent<MeshRenderer>();
    moving->SetLocalEulerAngles({0, 7, 0});
    StaticBatch::UpdateAll();
    EXPECT_EQ(s.batch->version(), whileMoving);
    Settle();
    ExpectPlaced(*s.batch, s.units[0]);
}

TEST(StaticBatch, ACopyMergesItsOwnRenderersAndTheNearestBatchTakesARenderer) {
    Engine e;
    GameObject* tmpl = GameObject::CreateTemplate("fixture");
    tmpl->AddComponent<StaticBatch>();
    GameObject* shelf = GameObject::CreateTemplate("shelf");
    shelf->transform()->SetParent(tmpl->transform());
    shelf->AddComponent<MeshRenderer>();
    GameObject* rack = GameObject::CreateTemplate("rack");
    rack->transform()->SetParent(tmpl->transform());
    rack->AddComponent<StaticBatch>();
    GameObject* unit = GameObject::CreateTemplate("unit");
    unit->transform()->SetParent(rack->transform());
    unit->AddComponent<MeshRenderer>();

    GameObject* a = Instantiate(tmpl, Vector3(1, 0, 0), Quat::Identity());
    GameObject* b = Instantiate(tmpl, Vector3(-1, 0, 0), Quat::Identity());
    StaticBatch::UpdateAll();
    for (GameObject* copy : {a, b}) {
        auto* outer = copy->GetComponent<StaticBatch>();
        auto* inner = copy->transform()->Find("rack")->GetComponent<StaticBatch>();
        const MeshRenderer* shelfRenderer = copy->transform()->Find("shelf")->GetComponent<MeshRenderer>();
        const MeshRenderer* unitRenderer = copy->transform()->Find("rack/unit")->GetComponent<MeshRenderer>();
        ASSERT_EQ(outer->parts().size(), 1u);
        EXPECT_EQ(outer->parts()[0].renderer, shelfRenderer);
        ASSERT_EQ(inner->parts().size(), 1u);
        EXPECT_EQ(inner->parts()[0].renderer, unitRenderer);
        ExpectPlaced(*inner, unitRenderer);
    }
    EXPECT_TRUE(tmpl->GetComponent<StaticBatch>()->parts().empty());
    // A batch switched off gives its renderers back to drawing alone.
    a->GetComponent<StaticBatch>()->SetEnabled(false);
    EXPECT_EQ(a->transform()->Find("shelf")->GetComponent<MeshRenderer>()->batch(), nullptr);
}
