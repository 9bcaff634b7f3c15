#pragma once
// A figure made in a modelling tool (or by tools/make_models.py), read from glTF 2.0 (.glb or
// .gltf): a hierarchy of nodes with local transforms, the parts each node draws with their
// materials, colour variants and the clips that move the nodes.
//
//     auto model = Model::Load("models/capybara.glb", {0.5f, 0.45f, 0.9f});
//     GameObject* pet = model->Instantiate("Capybara", cage->transform(), "dark");
//     pet->GetComponent<Animator>()->CrossFadeInFixedTime("eat", 0.2f);
//
// Files are read once and kept by path. Reading needs no window: a headless run builds the
// same objects and only never draws or moves them. A missing or unreadable file is said once in
// the log and gives a placeholder: a magenta box of the size the caller expects.
//
// The file is in glTF's frame (right-handed, +Z forward, -X right); the engine's is left-handed
// with X right, so X is mirrored on the way in (positions, rotations, triangle winding).
// A part may name one of the engine's primitives in its primitive's extras,
// {"primitive": "Capsule", "size": [x, y, z]}: it is drawn as that primitive and the geometry in
// the file is only for other viewers. A clip's extras may say {"loop": false} and list events,
// {"events": [{"time": 0.5, "name": "EventStep"}]} (normalized times).
#include "engine/AnimationClip.h"
#include "engine/AnimatorController.h"
#include "engine/Bounds.h"
#include "engine/Math.h"
#include "engine/Renderer.h"
#include "engine/TriangleMesh.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;
struct Sprite;

// What a node draws: an engine primitive or a triangle mesh, with its material.
struct ModelPart {
    TriangleMeshPtr mesh; // null: the primitive below
    PrimitiveMesh primitive = PrimitiveMesh::Cube;
    Vector3 size{1.0f};
    Vector3 center{0.0f};
    int material = -1;                 // into materials(); -1: plain white
    std::vector<int> variantMaterials; // by variant index; -1 keeps `material`
};

struct ModelMaterial {
    std::string name;
    Material material;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    JointPose rest; // local transform in the engine's frame
    std::vector<ModelPart> parts;
};

class Model : public std::enable_shared_from_this<Model> {
public:
    // Never null. A relative path is taken under assetRoot() ("models/person.glb"). The first
    // load of a path reads the file; later ones share it. A file that cannot be used gives a
    // placeholder of `fallbackSize` (standing on its origin), with one log line per path.
    static std::shared_ptr<const Model> Load(const std::filesystem::path& path, Vector3 fallbackSize = Vector3(0.5f));
    // Reads a .glb or .gltf held in memory; never cached. `label` names it in log lines,
    // `baseDir` is where a .gltf's external buffers and images are looked for.
    static std::shared_ptr<const Model> LoadFromMemory(std::span<const unsigned char> bytes, std::string label,
                                                       Vector3 fallbackSize = Vector3(0.5f),
                                                       const std::filesystem::path& baseDir = {});
    static std::shared_ptr<const Model> Placeholder(std::string label, Vector3 size, std::string reason);
    // Forgets every loaded model (objects already made keep theirs).
    static void ClearCache();
    // The folder relative paths start from; empty restores the default (<exe dir>/../assets
    // when it holds models/, else the source tree's assets/). Forgets the cache.
    static void SetAssetRoot(const std::filesystem::path& root);
    static std::filesystem::path assetRoot();

    // The path or label it was read from.
    const std::string& label() const { return label_; }
    bool isPlaceholder() const { return placeholder_; }
    // Why this is a placeholder; empty otherwise.
    const std::string& error() const { return error_; }

    const std::vector<ModelNode>& nodes() const { return nodes_; }
    const std::vector<int>& roots() const { return roots_; }
    int FindNode(std::string_view name) const; // -1 when absent
    const std::vector<ModelMaterial>& materials() const { return materials_; }
    const std::vector<std::string>& variants() const { return variants_; }
    int FindVariant(std::string_view name) const; // -1 when absent

    const std::vector<AnimationClip>& clips() const { return clips_; }
    const AnimationClip* FindClip(std::string_view name) const;
    // Every node some clip moves, in node order: the joints a pose is written to.
    const std::vector<int>& animatedNodes() const { return animated_; }
    // Every node's rest transform, by node index.
    const std::vector<JointPose>& restPose() const { return restPose_; }
    // One state per clip, named after it (length, looping and events from the clip); the
    // default state is the file's "defaultState" (extras), else "idle", else the first clip.
    // Never null; without clips (a placeholder too) it has no states.
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    // Around every part in the rest pose, in the model's space.
    Bounds bounds() const { return bounds_; }

    // The model as objects: a root called `name` under `parent` (the scene root when null),
    // one child object per node with its rest transform, a MeshRenderer per part, and on the
    // root a ModelInstance and an Animator on controller(): code that drives a figure's states
    // works on a placeholder too (it logs the states it lacks).
    // `variant` picks a colour variant by name; unknown names warn and keep the default colours.
    GameObject* Instantiate(const std::string& name, Transform* parent = nullptr, std::string_view variant = {}) const;
    // The same hierarchy as a template, for Instantiate(GameObject*) copies.
    GameObject* CreateTemplate(const std::string& name, std::string_view variant = {}) const;

    // True the first time for a key on this model: log lines that would otherwise repeat
    // for every figure and frame.
    bool FirstTime(const std::string& key) const;

    // Made by the loaders only.
    Model() = default;

private:
    friend class ModelLoader;
    void Finish();
    GameObject* Build(GameObject* root, int variant) const;
    int VariantIndex(std::string_view variant) const;

    std::string label_;
    bool placeholder_ = false;
    std::string error_;
    std::vector<ModelNode> nodes_;
    std::vector<int> roots_;
    std::vector<ModelMaterial> materials_;
    std::vector<std::string> variants_;
    std::vector<AnimationClip> clips_;
    std::vector<int> animated_;
    std::vector<JointPose> restPose_;
    std::vector<std::shared_ptr<const Sprite>> textures_; // registered with Sprites when built
    std::string defaultState_;
    std::shared_ptr<const AnimatorController> controller_;
    Bounds bounds_;

    mutable std::mutex warnedMutex_;
    mutable std::vector<std::string> warned_;
};

} // namespace engine
