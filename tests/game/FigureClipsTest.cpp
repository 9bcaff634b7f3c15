// Every figure the game draws, posed through each of its clips the way a window poses it: no
// part sinks through the floor the figure stands on.
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace engine;

// The lowest point of every drawn part, in the figure's own space: a box's corners, and for a
// round part the middles of its box's faces, which lie on it.
float Lowest(GameObject* figure) {
    float lowest = 1e9f;
    auto reach = [&](const MeshRenderer* r, Vector3 local) {
        const Vector3 p = r->transform()->TransformPoint(r->center + local * r->size);
        lowest = std::min(lowest, figure->transform()->InverseTransformPoint(p).y);
    };
    for (const MeshRenderer* r : figure->GetComponentsInChildren<MeshRenderer>(true)) {
        if (r->mesh == PrimitiveMesh::Cube) {
            for (int c = 0; c < 8; ++c) reach(r, {c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f});
        } else {
            for (int axis = 0; axis < 3; ++axis)
                for (float side : {-0.5f, 0.5f}) {
                    Vector3 d(0.0f);
                    d[axis] = side;
                    reach(r, d);
                }
        }
    }
    return lowest;
}

TEST(FigureClips, NoClipSinksAFigureThroughItsFloor) {
    Engine e;
    Log::SetStderrEnabled(false);
    constexpr float kSlack = 0.015f; // a paw pressed into the floor reads as standing on it
    int figures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Model::assetRoot() / "models")) {
        if (entry.path().extension() != ".glb") continue;
        auto model = Model::Load(entry.path());
        ASSERT_FALSE(model->isPlaceholder()) << entry.path() << ": " << model->error();
        if (model->clips().empty()) continue;
        ++figures;
        GameObject* figure = model->Instantiate(entry.path().stem().string());
        auto* anim = figure->GetComponent<Animator>();
        auto* poser = figure->GetComponent<ModelInstance>();
        ASSERT_TRUE(anim && poser);
        for (const AnimationClip& clip : model->clips())
            for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
                anim->Play(clip.name, t);
                poser->ApplyPose();
                EXPECT_GE(Lowest(figure), -kSlack) << entry.path().stem().string() << " '" << clip.name << "' at " << t;
            }
        Destroy(figure);
    }
    EXPECT_GE(figures, 20);
    Log::SetStderrEnabled(true);
}

} // namespace
