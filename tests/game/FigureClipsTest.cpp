// Every figure the game draws, posed through each of its clips the way a window poses it: no
// part sinks through the floor the figure stands on. The close-up hands play their figure's
// clips, as long as the close-ups they belong to last.
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "game/world/Garbage.h"
#include "game/world/Hand.h"
#include "game/world/HandUpdate.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "scenes/PetCareTemplates.h"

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
    // Starts above anything a figure could reach, so the first point measured replaces it.
    float lowest = 1e9f;
    // `local` is a point in the unit box, each axis running from -0.5 to 0.5. It is scaled by the
    // part's size, shifted by its centre, taken to the world and back into the figure's space, so
    // where the figure stands does not matter. A centre y of 0.2 with a size y of 0.4 puts local y
    // -0.5 at 0.0 in the part's space.
    auto reach = [&](const MeshRenderer* r, Vector3 local) {
        const Vector3 p = r->transform()->TransformPoint(r->center + local * r->size);
        lowest = std::min(lowest, figure->transform()->InverseTransformPoint(p).y);
    };
    for (const MeshRenderer* r : figure->GetComponentsInChildren<MeshRenderer>(true)) {
        if (r->mesh == PrimitiveMesh::Cube) {
            // Bits 0, 1 and 2 of c pick the sign of x, y and z, so 0 to 7 visits every corner
            // once; c = 5 gives (0.5, -0.5, 0.5).
            for (int c = 0; c < 8; ++c) reach(r, {c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f});
        } else {
            // Corners would be too strict here, since they lie outside a round surface: a ball of
            // diameter 1 tilted by 45 degrees has box corners about 0.71 below its middle, though
            // the ball reaches down only 0.5.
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
    // Walks the folder instead of a list of names, so a new model is covered as soon as it is
    // added. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(Model::assetRoot() / "models")) {
        if (entry.path().extension() != ".glb") continue;
        auto model = Model::Load(entry.path());
        ASSERT_FALSE(model->isPlaceholder()) << entry.path() << ": " << model->error();
        // Models without clips are passed over before the count, so `figures` stands for animated
        // ones only.
        if (model->clips().empty()) continue;
        ++figures;
        GameObject* figure = model->Instantiate(entry.path().stem().string());
        auto* anim = figure->GetComponent<Animator>();
        auto* poser = figure->GetComponent<ModelInstance>();
        ASSERT_TRUE(anim && poser);
        for (const AnimationClip& clip : model->clips())
            for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
                // The clip's name serves as the animator state's name too. No frame runs in this
                // loop, so the pose is applied by hand before Lowest measures it.
                anim->Play(clip.name, t);
                poser->ApplyPose();
                // The floor is y = 0 in the figure's own space: a lowest point of -0.01 passes,
                // -0.02 fails.
                EXPECT_GE(Lowest(figure), -kSlack) << entry.path().stem().string() << " '" << clip.name << "' at " << t;
            }
        Destroy(figure);
    }
    // Guards against passing with little or nothing checked, as when most models have lost their
    // clips.
    EXPECT_GE(figures, 20);
    Log::SetStderrEnabled(true);
}

// Every hand figure a close-up's animator poses sits under one of the close-up's cameras, and
// the state it plays moves its elbow or wrist.
void ExpectPosedUnderCameras(GameObject* poser, const std::vector<Ref<GameObject>>& cams, const std::string& state,
                             std::size_t hands) {
    auto instances = poser->GetComponents<ModelInstance>();
    // One object carries a ModelInstance for each hand, all driven by the single animator fetched
    // below.
    ASSERT_EQ(instances.size(), hands);
    auto* anim = poser->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    for (ModelInstance* m : instances) {
        ASSERT_TRUE(m->model());
        Transform* wrist = m->FindNode("wrist");
        ASSERT_NE(wrist, nullptr);
        bool underCam = false;
        // Climbs from the wrist to the root; meeting any one of the cameras on the way is enough.
        for (const auto& cam : cams)
            for (Transform* t = wrist; t; t = t->parent()) underCam = underCam || t == cam->transform();
        EXPECT_TRUE(underCam) << "a hand away from the close-up's cameras";
        // The instance's FindNode gives a transform in the scene, the model's gives an index into
        // the computed pose. A negative index means no such joint, so it is checked before it is
        // used as a subscript.
        const int joints[] = {m->model()->FindNode("elbow"), m->model()->FindNode("wrist")};
        std::vector<JointPose> rest, now;
        anim->Play(state, 0.0f);
        m->ComputePose(rest);
        bool moved = false;
        // Compared with the pose at time 0. Only the middle of the clip is sampled, because a
        // gesture may end where it began.
        for (float t : {0.25f, 0.5f, 0.75f}) {
            anim->Play(state, t);
            m->ComputePose(now);
            for (int j : joints) {
                ASSERT_GE(j, 0);
                // The dot product of two unit rotations is the cosine of half the angle between
                // them, and its sign is dropped because q and -q are the same turn. Below 0.9995
                // means a turn of more than about 3.6 degrees. One joint at one sampled time is
                // enough.
                moved = moved || std::abs(glm::dot(rest[std::size_t(j)].rotation, now[std::size_t(j)].rotation)) < 0.9995f ||
                        Distance(rest[std::size_t(j)].position, now[std::size_t(j)].position) > 0.01f;
            }
        }
        EXPECT_TRUE(moved) << "'" << state << "' leaves the hand still";
    }
}

TEST(FigureClips, TheCloseUpHandsPlayTheirFiguresClipsForAsLongAsTheirCloseUps) {
    Engine e;
    Log::SetStderrEnabled(false);
    auto* pool = GameObject::Create("Pool")->AddComponent<PoolingObj>();
    scenes::BuildGarbageTemplates(*pool);
    GameObject* rackGo = GameObject::Create("Rack");
    rackGo->SetActive(false); // only its close-ups are looked at
    auto* rack = rackGo->AddComponent<Tovanix::Rack>();
    scenes::BuildCageCloseUps(*rack, {0.8f, 0.5f, 0.6f});
    GameObject* pile = Instantiate(pool->listGarbage.front().Get());
    // The hand and the camera are both taken from this one copy; the climb from the wrist could
    // not meet a camera belonging to another pile.
    auto* garbage = pile->GetComponent<Tovanix::Garbage>();
    Tovanix::Hand* broom = garbage->hand.Get();
    ASSERT_NE(broom, nullptr);

    struct Case {
        const char* name;
        Animator* anim;
        const char* state;
        float seconds; // the close-up's own length; 0: any, its end event ends it
        // The functions the state's events call, in order; empty means the state must have none.
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"sweep", broom->m_Anim.Get(), "Sweeping", Tovanix::Garbage::kSweepSeconds, {}},
        {"feed", rack->handUpdate->m_Anim.Get(), "Food", 0.0f, {"EventEndFoods"}},
        {"stroke", rack->handUpdate->m_Anim.Get(), "Caress", 0.0f, {"EventEndFoods"}},
        {"wipe", rack->handUpdateWipeShit->m_Anim.Get(), "Clean_Case", 0.0f, {"EventEndWipeShit", "EventEndFoods"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.anim, nullptr);
        ASSERT_TRUE(c.anim->controller());
        // A missing state gives a negative index, so this is asserted before `states` is
        // subscripted.
        const int i = c.anim->controller()->FindState(c.state);
        ASSERT_GE(i, 0) << "its animator has no state " << c.state;
        const AnimatorStateData& state = c.anim->controller()->states[std::size_t(i)];
        EXPECT_FALSE(state.loop) << "one clip is one close-up";
        // The sweep has no end event, so its state has to match the length the garbage code keeps
        // as a constant.
        if (c.seconds > 0.0f) {
            EXPECT_FLOAT_EQ(state.length, c.seconds);
        }
        std::vector<std::string> events;
        for (const auto& mark : state.events) events.push_back(mark.functionName);
        EXPECT_EQ(events, c.events);
        if (!c.events.empty()) {
            EXPECT_FLOAT_EQ(state.events.back().normalizedTime, 1.0f) << "the close-up ends with its clip";
        }
        auto instances = c.anim->gameObject()->GetComponents<ModelInstance>();
        ASSERT_FALSE(instances.empty()) << "nothing poses the hand";
        const AnimationClip* clip = instances.front()->model()->FindClip(c.state);
        ASSERT_NE(clip, nullptr) << "the hand figure has no clip " << c.state;
        // The state's length is kept apart from the clip's. If they differed, an event at the
        // state's end would not fall at the end of the hand's motion.
        EXPECT_FLOAT_EQ(clip->duration(), state.length);
    }
    ExpectPosedUnderCameras(broom->gameObject(), {garbage->cam}, "Sweeping", 1);
    for (Tovanix::HandUpdate* h : {rack->handUpdate.Get(), rack->handUpdateWipeShit.Get()}) {
        h->gameObject()->SetActive(true);
        // Both of these animators pose three hands, where the broom has one.
        ExpectPosedUnderCameras(h->gameObject(), h->listCam, h == rack->handUpdate.Get() ? "Caress" : "Clean_Case", 3);
    }
    Log::SetStderrEnabled(true);
}

} // namespace
