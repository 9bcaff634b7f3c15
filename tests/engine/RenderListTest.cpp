// The renderers a frame draws: the engine keeps the enabled mesh renderers on active objects in a
// list as they are switched on and off, made, copied and destroyed, so drawing never walks every
// object. Whatever happens, the list holds exactly what a walk over every object would find.
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/RendererList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::set<const MeshRenderer*> Walked() {
    std::set<const MeshRenderer*> out;
    Engine::Current()->ForEachSceneObject([&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (auto& c : go->components())
            if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->enabled()) out.insert(r);
    });
    return out;
}

void ExpectListed(const std::string& after) {
    const auto& list = RendererList::Enabled();
    const std::set<const MeshRenderer*> listed(list.begin(), list.end());
    EXPECT_EQ(listed.size(), list.size()) << after << ": a renderer is listed twice";
    EXPECT_EQ(listed, Walked()) << after;
}

} // namespace

TEST(RenderList, HoldsExactlyTheEnabledRenderersOnActiveObjects) {
    Engine e;
    // A template with renderers on a root and a child, copied now and then.
    GameObject* tmpl = GameObject::CreateTemplate("crate");
    tmpl->AddComponent<MeshRenderer>();
    GameObject* lid = GameObject::CreateTemplate("lid");
    lid->transform()->SetParent(tmpl->transform());
    lid->AddComponent<MeshRenderer>();

    std::vector<Ref<GameObject>> objects;
    std::uint32_t state = 2024;
    auto next = [&](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    auto pick = [&]() -> GameObject* {
        std::erase_if(objects, [](const Ref<GameObject>& r) { return !r; });
        return objects.empty() ? nullptr : objects[next(std::uint32_t(objects.size()))].Get();
    };
    for (int i = 0; i < 6; ++i) {
        GameObject* go = GameObject::Create("root" + std::to_string(i));
        go->AddComponent<MeshRenderer>();
        objects.emplace_back(go);
    }
    for (int step = 0; step < 600; ++step) {
        GameObject* go = pick();
        std::string what;
        switch (next(9)) {
        case 0: { // a new object with a renderer, under another or on its own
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
            e.Tick(0.02f);
            what = "an object destroyed";
            break;
        case 6:
            if (auto* r = go ? go->GetComponent<MeshRenderer>() : nullptr) Destroy(r);
            e.Tick(0.02f);
            what = "a renderer destroyed";
            break;
        case 7: { // of the template or of an object, maybe under an object outside the original
            GameObject* original = next(2) || !go ? tmpl : go;
            GameObject* under = next(2) ? pick() : nullptr;
            if (under && original == go && under->transform()->IsChildOf(go->transform())) under = nullptr;
            objects.emplace_back(Instantiate(original, under ? under->transform() : nullptr));
            what = "a copy made";
            break;
        }
        case 8:
            if (go) go->AddComponent<MeshRenderer>();
            what = "a second renderer added";
            break;
        }
        ExpectListed("step " + std::to_string(step) + ", " + what);
        if (HasFailure()) return;
    }
    EXPECT_GT(RendererList::Enabled().size(), 5u);
}

TEST(RenderList, KeepsTheOrderTheRenderersWereMadeInHoweverTheyAreSwitched) {
    Engine e;
    std::vector<MeshRenderer*> made;
    for (int i = 0; i < 6; ++i) made.push_back(GameObject::Create("r")->AddComponent<MeshRenderer>());
    ASSERT_EQ(RendererList::Enabled(), made);
    for (MeshRenderer* r : made) r->SetEnabled(false);
    for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->SetEnabled(true);
    EXPECT_EQ(RendererList::Enabled(), made) << "switched on last to first";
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
        EXPECT_EQ(RendererList::Enabled().size(), 3u);
    }
}
