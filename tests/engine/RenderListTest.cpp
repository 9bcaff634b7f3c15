// The renderers a frame draws: the engine keeps the enabled mesh renderers on active objects in a
// list as they are switched on and off, made, copied and destroyed, so drawing never walks every
// object. Whatever happens, the list holds exactly what a walk over every object would find.
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/RendererList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The reference answer, worked out without the list. It needs a live Engine, and a set is enough
// because order is checked in a test of its own.
std::set<const MeshRenderer*> Walked() {
    std::set<const MeshRenderer*> out;
    Engine::Current()->ForEachSceneObject([&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        // Looks at every component instead of stopping at the first match, since one object can
        // carry several renderers.
        for (auto& c : go->components())
            if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->enabled()) out.insert(r);
    });
    return out;
}

void ExpectListed(const std::string& after) {
    const auto& list = RendererList::Enabled();
    const std::set<const MeshRenderer*> listed(list.begin(), list.end());
    // The set would hide a duplicate: a list of a, a, b has size 3 but gives a set of 2.
    EXPECT_EQ(listed.size(), list.size()) << after << ": a renderer is listed twice";
    EXPECT_EQ(listed, Walked()) << after;
}

} // namespace

// Makes 600 pseudo-random changes and compares the list with a full walk after each one, so a
// mismatch is pinned to the step that caused it.
TEST(RenderList, HoldsExactlyTheEnabledRenderersOnActiveObjects) {
    Engine e;
    // A template with renderers on a root and a child, copied now and then.
    GameObject* tmpl = GameObject::CreateTemplate("crate");
    tmpl->AddComponent<MeshRenderer>();
    GameObject* lid = GameObject::CreateTemplate("lid");
    // With the lid as a child, one copy of the template brings in two renderers at once.
    lid->transform()->SetParent(tmpl->transform());
    lid->AddComponent<MeshRenderer>();

    std::vector<Ref<GameObject>> objects;
    // The fixed start makes a failing step number come back on the next run.
    std::uint32_t state = 2024;
    auto next = [&](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly (the lowest just alternates), so they
        // are dropped before the remainder is taken.
        return (state >> 8) % n;
    };
    auto pick = [&]() -> GameObject* {
        // Destroying one object can empty the references to others, so dead entries go first. The
        // empty check must follow, because next(0) would divide by zero.
        std::erase_if(objects, [](const Ref<GameObject>& r) { return !r; });
        return objects.empty() ? nullptr : objects[next(std::uint32_t(objects.size()))].Get();
    };
    for (int i = 0; i < 6; ++i) {
        GameObject* go = GameObject::Create("root" + std::to_string(i));
        go->AddComponent<MeshRenderer>();
        objects.emplace_back(go);
    }
    for (int step = 0; step < 600; ++step) {
        // Null once no object is left, which is why the cases below test it.
        GameObject* go = pick();
        std::string what;
        switch (next(9)) {
        case 0: { // a new object with a renderer, under another or on its own
            // Reads as (next(2) && go) ? parent : none, so the number is drawn whether or not
            // there is an object.
            GameObject* made = GameObject::Create("made", next(2) && go ? go->transform() : nullptr);
            made->AddComponent<MeshRenderer>();
            objects.emplace_back(made);
            what = "a renderer made";
            break;
        }
        case 1:
            if (!go) break;
            go->SetActive(!go->activeSelf());
            what = "an object switched";
            break;
        case 2:
            if (auto* r = go ? go->GetComponent<MeshRenderer>() : nullptr) r->SetEnabled(!r->enabled());
            what = "a renderer switched";
            break;
        case 3: // re-parented, maybe under an inactive object
            // Refuses a parent that sits below the object itself, which would close a loop in the
            // hierarchy.
            if (GameObject* other = pick(); go && other && !other->transform()->IsChildOf(go->transform()))
                go->transform()->SetParent(other->transform());
            what = "an object re-parented";
            break;
        case 4:
            if (go) go->transform()->SetParent(nullptr);
            what = "an object detached";
            break;
        case 5:
            if (go) Destroy(go);
            // A whole frame runs before the comparison, so a removal that waits for the frame's
            // end has happened by then.
            e.Tick(0.02f);
            what = "an object destroyed";
            break;
        case 6:
            if (auto* r = go ? go->GetComponent<MeshRenderer>() : nullptr) Destroy(r);
            e.Tick(0.02f);
            what = "a renderer destroyed";
            break;
        case 7: { // of the template or of an object, maybe under an object outside the original
            // Reads as (next(2) || !go) ? tmpl : go, so the template also stands in when no object
            // is left.
            GameObject* original = next(2) || !go ? tmpl : go;
            GameObject* under = next(2) ? pick() : nullptr;
            // A copy is not placed inside its own original; it is made without a parent instead.
            if (under && original == go && under->transform()->IsChildOf(go->transform())) under = nullptr;
            objects.emplace_back(Instantiate(original, under ? under->transform() : nullptr));
            what = "a copy made";
            break;
        }
        case 8:
            // An object that lost its renderer in case 6 gets a first one here, not a second.
            if (go) go->AddComponent<MeshRenderer>();
            what = "a second renderer added";
            break;
        }
        ExpectListed("step " + std::to_string(step) + ", " + what);
        // Later steps would only repeat the same mismatch.
        if (HasFailure()) return;
    }
    // Guards against a run that ends with a nearly empty list, where the comparisons would prove
    // little.
    EXPECT_GT(RendererList::Enabled().size(), 5u);
}

// Compares vectors, not sets, so a renderer put back in the wrong place fails here though
// ExpectListed would accept it.
TEST(RenderList, KeepsTheOrderTheRenderersWereMadeInHoweverTheyAreSwitched) {
    Engine e;
    std::vector<MeshRenderer*> made;
    for (int i = 0; i < 6; ++i) made.push_back(GameObject::Create("r")->AddComponent<MeshRenderer>());
    ASSERT_EQ(RendererList::Enabled(), made);
    for (MeshRenderer* r : made) r->SetEnabled(false);
    // A list that simply appended on each switch would come out reversed.
    for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->SetEnabled(true);
    EXPECT_EQ(RendererList::Enabled(), made) << "switched on last to first";
    // Renderer 1 leaves through its object and 4 through its own flag. 4 returns while the list is
    // 0, 2, 3, 5 and must land between 3 and 5; then 1 must land between 0 and 2.
    made[1]->gameObject()->SetActive(false);
    made[4]->SetEnabled(false);
    made[4]->SetEnabled(true);
    made[1]->gameObject()->SetActive(true);
    EXPECT_EQ(RendererList::Enabled(), made) << "two switched off and on";
}

TEST(RenderList, ARendererSwitchedOffAndOnAgainIsDrawnAgain) {
    // The last one listed, the first, one in the middle: each comes back after a round trip.
    for (int which : {2, 0, 1}) {
        SCOPED_TRACE(which);
        Engine e;
        std::vector<MeshRenderer*> rs;
        for (int i = 0; i < 3; ++i) rs.push_back(GameObject::Create("r")->AddComponent<MeshRenderer>());
        rs[std::size_t(which)]->SetEnabled(false);
        ExpectListed("switched off");
        rs[std::size_t(which)]->SetEnabled(true);
        ExpectListed("switched on again");
        rs[std::size_t(which)]->gameObject()->SetActive(false);
        rs[std::size_t(which)]->gameObject()->SetActive(true);
        ExpectListed("its object switched off and on");
        // ExpectListed would also pass if the walk and the list both lacked the renderer; the
        // count rules that out.
        EXPECT_EQ(RendererList::Enabled().size(), 3u);
    }
}

namespace {
// The world box worked out afresh: the local box's corners through the world matrix.
Bounds Fresh(const MeshRenderer& r) {
    const Bounds local = r.localBounds();
    const Matrix4 m = r.transform()->localToWorldMatrix();
    // Starts as a point at the lowest corner rather than at the origin, which would otherwise be
    // drawn into the box.
    Bounds out(Vector3(m * Vector4(local.min(), 1.0f)), Vector3(0.0f));
    // Corner 0 is already in. Each bit of i picks the high end of one axis: 5 is binary 101, so
    // high x, low y, high z.
    for (int i = 1; i < 8; ++i) {
        const Vector3 lo = local.min(), hi = local.max();
        out.Encapsulate(Vector3(m * Vector4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1.0f)));
    }
    return out;
}
} // namespace

// A renderer's world box is kept between frames; whatever changes it, the next read is fresh.
TEST(RenderList, AWorldBoxReadAfterAnyChangeIsFresh) {
    struct Case {
        const char* what;
        // Returns the renderer to read afterwards, because the copy case must check the copy and
        // not the original.
        std::function<MeshRenderer*(MeshRenderer* r, Transform* shelf, Transform* room)> change;
    };
    const Case cases[] = {
        {"nothing", [](MeshRenderer* r, Transform*, Transform*) { return r; }},
        {"the room moved", [](MeshRenderer* r, Transform*, Transform* room) {
             // The room is two levels above the unit, whose own local position stays the same. The
             // box must still shift by 3 in x and -4 in z.
             room->SetPosition({4, 0, -3});
             return r;
         }},
        {"the shelf turned and scaled", [](MeshRenderer* r, Transform* shelf, Transform*) {
             // Once turned, a box built from only two opposite corners would be wrong, so all
             // eight count.
             shelf->SetLocalEulerAngles({0, 45, 10});
             shelf->SetLocalScale({2, 1, 0.5f});
             return r;
         }},
        {"its size changed", [](MeshRenderer* r, Transform*, Transform*) {
             // Changed by assignment, with no method called on the renderer to announce it.
             r->size = {3, 0.2f, 1};
             return r;
         }},
        {"its centre changed", [](MeshRenderer* r, Transform*, Transform*) {
             r->center = {0, 2, 0};
             return r;
         }},
        {"moved to another parent", [](MeshRenderer* r, Transform*, Transform*) {
             Transform* other = GameObject::Create("other")->transform();
             other->SetPosition({-6, 1, 0});
             r->transform()->SetParent(other, false);
             return r;
         }},
        {"a copy placed elsewhere", [](MeshRenderer* r, Transform*, Transform*) {
             // The original's box has just been read, so a copy that took it over unchanged would
             // report the old place.
             GameObject* copy = Instantiate(r->gameObject(), Vector3(9, 0, 9), Quat::Euler(0, 30, 0));
             return copy->GetComponent<MeshRenderer>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        Transform* room = GameObject::Create("room")->transform();
        room->SetPosition({1, 0, 1});
        Transform* shelf = GameObject::Create("shelf", room)->transform();
        shelf->SetLocalPosition({0, 1, 2});
        GameObject* unit = GameObject::Create("unit", shelf);
        unit->transform()->SetLocalPosition({0.5f, 0, 0});
        auto* r = unit->AddComponent<MeshRenderer>();
        r->size = {0.2f, 0.4f, 0.2f};
        (void)r->bounds();
        // The box was read once just before, so a kept one exists; a change that went unnoticed
        // would bring back that old box below.
        MeshRenderer* after = c.change(r, shelf, room);
        const Bounds got = after->bounds(), want = Fresh(*after);
        // The two boxes may be computed by different steps, so they are compared with a tolerance
        // for float rounding.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got.center[k], want.center[k], 1e-5f);
            EXPECT_NEAR(got.extents[k], want.extents[k], 1e-5f);
        }
    }
}
