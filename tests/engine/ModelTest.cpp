// glTF figures: the written files against their descriptions, arbitrary meshes, bad files, the
// objects a model makes and how the animator's state becomes a pose.
#include "engine/model/Model.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/model/ModelInstance.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace engine;
using OrderedJson = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Shared setup for the tests below. Each test starts with an empty model cache and its own scratch
// folder, and errors and warnings sent to the log are gathered in two vectors, so a test can check
// both how many lines came and what they said.
class ModelTest : public ::testing::Test {
protected:
    ModelTest() {
        Model::ClearCache();
        Log::SetStderrEnabled(false);
        // The hook is a plain function with a context pointer, so the lambda captures nothing and
        // gets the fixture back from `self`. Other levels are dropped, which keeps the exact
        // counts in the tests free of informational lines.
        Log::SetHook(
            [](LogLevel level, std::string_view m, void* self) {
                auto* t = static_cast<ModelTest*>(self);
                if (level == LogLevel::Error) t->errors.emplace_back(m);
                else if (level == LogLevel::Warning) t->warnings.emplace_back(m);
            },
            this);
        // The process id keeps test processes running side by side from sharing, and deleting, one
        // another's folder.
        dir = fs::temp_directory_path() / ("petshop_model_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~ModelTest() override {
        // Unhooked before anything else is torn down: the hook holds `this`, and a line logged
        // later, while the members are being destroyed, would be pushed into vectors that no
        // longer exist.
        Log::SetHook(nullptr, nullptr);
        Log::SetStderrEnabled(true);
        Model::ClearCache();
        // The overload with an error code does not throw when the folder cannot be removed; an
        // exception leaving a destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path Write(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the path is returned. Binary mode keeps the bytes as given.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // The extra parentheres around the first iterator keep this from being parsed as a
        // function declaration. A file that cannot be opened gives an empty string rather than an
        // error.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static fs::path Figures() { return Model::assetRoot() / "models"; }

    // Declared first, so it is built before the constructor's body touches models or the log and
    // destroyed after the other members, the vectors the hook writes to included.
    Engine e;
    fs::path dir;
    std::vector<std::string> errors, warnings;
};

float Degrees(const Quaternion& a, const Quaternion& b) { return Quat::Angle(a, b); }

// Reads "#rrggbb" or "#rrggbbaa" into channels from 0 to 1, with no conversion between colour
// spaces. "#ff8000" gives 0xff8000, so red 255/255 = 1, green 128/255 = 0.502 and blue 0. The
// first character is skipped unchecked, and text that does not start with a hex digit makes stoul
// throw.
Vector4 HexColour(const std::string& s) {
    unsigned v = std::stoul(s.substr(1, 6), nullptr, 16);
    // Nine characters or more means an alpha pair follows: "#ff800080" ends in 0x80, so alpha is
    // 128/255 = 0.502. Without the pair the colour is opaque.
    float a = s.size() >= 9 ? float(std::stoul(s.substr(7, 2), nullptr, 16)) / 255.0f : 1.0f;
    return Vector4(float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f, a);
}

// A material is written either as a bare colour string or as an object; the object form must hold
// "color", because a const JSON object cannot be indexed by a key it lacks.
Vector4 ColourOf(const OrderedJson& m) {
    return HexColour(m.is_string() ? m.get<std::string>() : m["color"].get<std::string>());
}

// Anything but an array gives the fallback. Callers use this by passing a null value for a key
// that is absent, so an unwritten position or rotation comes out as zero.
Vector3 V3(const OrderedJson& j, Vector3 fallback = Vector3(0.0f)) {
    return j.is_array() ? Vector3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()) : fallback;
}

// A description with its bases merged in, as tools/make_models.py reads it: materials and
// variants by name, joints, parts and clips by name in place (new ones after), "remove" drops.
OrderedJson Resolved(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    OrderedJson d = OrderedJson::parse(in);
    // The recursion ends at a description without a base. "clips" is filled in here because the
    // tests index it directly; the merge further down gives derived descriptions the same
    // guarantee.
    if (!d.contains("base")) {
        if (!d.contains("clips")) d["clips"] = OrderedJson::array();
        return d;
    }
    // The base is resolved completely first, so bases may have bases of their own. Its path is
    // taken relative to the folder of the file that names it.
    OrderedJson out = Resolved(file.parent_path() / d["base"].get<std::string>());
    // The base's name must not pass to the derived figure. If this description has a name of its
    // own, the loop below puts it in.
    out.erase("name");
    std::vector<std::string> removed;
    if (d.contains("remove")) removed = d["remove"].get<std::vector<std::string>>();
    for (const auto& [k, v] : d.items()) {
        if (k == "base" || k == "remove") continue;
        if (k == "materials" || k == "variants") {
            // Merged one entry at a time, so entries of the base that are not mentioned survive.
            // An entry that is mentioned is replaced whole, not merged field by field.
            for (const auto& [name, value] : v.items()) out[k][name] = value;
        } else if (k != "joints" && k != "parts" && k != "clips") {
            out[k] = v;
        }
    }
    // Example: with base parts a, b, c, a "remove" of b and own parts c and d, the result is a,
    // the new c, then d. Order matters because the clips are later compared with the model's by
    // index.
    for (const char* k : {"joints", "parts", "clips"}) {
        OrderedJson merged = OrderedJson::array();
        // "remove" filters what came from the base, before this description's own entries are
        // added. An entry that is both removed and described again is therefore kept, but at the
        // end instead of in its old place.
        for (const auto& e : out.value(k, OrderedJson::array()))
            if (std::find(removed.begin(), removed.end(), e["name"].get<std::string>()) == removed.end())
                merged.push_back(e);
        for (const auto& e : d.value(k, OrderedJson::array())) {
            auto same = std::find_if(merged.begin(), merged.end(), [&](const OrderedJson& m) { return m["name"] == e["name"]; });
            if (same != merged.end()) *same = e;
            else merged.push_back(e);
        }
        out[k] = merged;
    }
    return out;
}

// A node as a description says it should come out, mirrored copies spelled out.
struct Expected {
    // For a joint the parent is another joint, for a part it is the joint that carries it, and it
    // is empty at the top. An empty shape marks a joint, which is how the test tells the two kinds
    // apart.
    std::string name, parent, shape, material;
    Vector3 position{0.0f}, rotation{0.0f}, size{0.0f};
};

// Flattens joints and parts into one list, each mirrored copy right after its original. Joints go
// first because the parts need the finished table of mirrored joint names.
std::vector<Expected> ExpandDescription(const OrderedJson& d) {
    std::vector<Expected> out;
    // From a joint's name to the name of its mirrored copy. A parent has to be listed before its
    // children, or a child's copy would be hung on the original side.
    std::map<std::string, std::string> mirrorOf;
    // Reflects left to right. X changes sign, the turn about X stays, and the turns about Y and Z
    // reverse: position (0.1, 1.4, 0) with rotation (10, 20, 30) becomes (-0.1, 1.4, 0) with (10,
    // -20, -30). The argument is taken by value, so the original entry is untouched.
    auto mirrored = [](Expected x, const std::string& name) {
        x.name = name;
        x.position.x = -x.position.x;
        x.rotation = Vector3(x.rotation.x, -x.rotation.y, -x.rotation.z);
        return x;
    };
    for (const auto& j : d["joints"]) {
        Expected x{j["name"],
                   j.value("parent", ""),
                   "",
                   "",
                   V3(j.value("position", OrderedJson())),
                   V3(j.value("rotation", OrderedJson()))};
        out.push_back(x);
        if (j.contains("mirror")) {
            mirrorOf[x.name] = j["mirror"];
            Expected m = mirrored(x, j["mirror"]);
            // The copy of a joint under a mirrored parent moves to that parent's copy. Where the
            // parent has no copy, as with a limb's first joint on the spine, both sides share the
            // same parent.
            if (mirrorOf.count(x.parent)) m.parent = mirrorOf[x.parent];
            out.push_back(m);
        }
    }
    for (const auto& p : d["parts"]) {
        Expected x{p["name"],
                   p.value("joint", ""),
                   p["shape"],
                   p["material"],
                   V3(p.value("position", OrderedJson())),
                   V3(p.value("rotation", OrderedJson())),
                   V3(p["size"])};
        out.push_back(x);
        if (p.contains("mirror")) {
            Expected m = mirrored(x, p["mirror"]);
            // Same rule as for joints. Parts are not entered in the table, since nothing hangs
            // from a part.
            if (mirrorOf.count(x.parent)) m.parent = mirrorOf[x.parent];
            out.push_back(m);
        }
    }
    return out;
}

PrimitiveMesh ShapeOf(const std::string& s) {
    const std::map<std::string, PrimitiveMesh> m = {{"Cube", PrimitiveMesh::Cube},
                                                    {"Sphere", PrimitiveMesh::Sphere},
                                                    {"Capsule", PrimitiveMesh::Capsule},
                                                    {"Cylinder", PrimitiveMesh::Cylinder},
                                                    {"Cone", PrimitiveMesh::Cone}};
    // An unknown shape name throws here and fails the test, where a default shape would hide a
    // misspelt description.
    return m.at(s);
}

void ExpectColour(const Vector4& got, const Vector4& want, const std::string& what) {
    // The tolerance is just under half of one 8-bit step (1/510), so rounding in the colour
    // conversion passes while a channel that is off by a whole step of 1/255 fails.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1.0f / 512.0f) << what << " channel " << i;
}

// --- the figures in the tree ---

TEST_F(ModelTest, EveryFigureLoadsBackAsItsDescriptionSays) {
    // Counted so that the test cannot pass on a folder with no descriptions in it; the check comes
    // at the end.
    int figures = 0;
    for (const auto& entry : fs::directory_iterator(Figures() / "src")) {
        if (entry.path().extension() != ".json") continue;
        ++figures;
        const std::string stem = entry.path().stem().string();
        SCOPED_TRACE(stem);
        const OrderedJson d = Resolved(entry.path());
        auto model = Model::Load("models/" + stem + ".glb");
        ASSERT_FALSE(model->isPlaceholder()) << model->error();

        // Hierarchy, rest transforms, parts and their materials.
        const std::vector<Expected> expected = ExpandDescription(d);
        // Together with finding each expected name below, the equal count also rules out nodes
        // that the description does not mention.
        EXPECT_EQ(model->nodes().size(), expected.size());
        std::map<std::string, std::string> materialOfPart;
        for (const Expected& x : expected) {
            SCOPED_TRACE(x.name);
            int i = model->FindNode(x.name);
            // Fatal, because the index is used straight away to read the node.
            ASSERT_GE(i, 0);
            const ModelNode& n = model->nodes()[std::size_t(i)];
            // Parents are compared by name, since the file is free to order its nodes differently
            // from the list. A node without a parent has a negative index, which matches the empty
            // name.
            EXPECT_EQ(n.parent >= 0 ? model->nodes()[std::size_t(n.parent)].name : "", x.parent);
            EXPECT_NEAR(glm::distance(n.rest.position, x.position), 0.0f, 1e-5f);
            EXPECT_LT(Degrees(n.rest.rotation, Quat::Euler(x.rotation)), 0.01f);
            // A part's dimensions belong in the part's own size, checked below; node scale stays
            // at one so that it does not stretch whatever hangs beneath.
            EXPECT_NEAR(glm::distance(n.rest.scale, Vector3(1.0f)), 0.0f, 1e-6f);
            if (x.shape.empty()) {
                EXPECT_TRUE(n.parts.empty());
                continue;
            }
            ASSERT_EQ(n.parts.size(), 1u);
            const ModelPart& p = n.parts[0];
            EXPECT_EQ(p.mesh, nullptr); // a primitive: the cheap path
            EXPECT_EQ(p.primitive, ShapeOf(x.shape));
            EXPECT_NEAR(glm::distance(p.size, x.size), 0.0f, 1e-5f);
            ASSERT_GE(p.material, 0);
            EXPECT_EQ(model->materials()[std::size_t(p.material)].name, x.material);
            ExpectColour(model->materials()[std::size_t(p.material)].material.color,
                         ColourOf(d["materials"][x.material]), x.material);
            // Remembered for the variants below, where a renderer is known just by the name of its
            // object.
            materialOfPart[x.name] = x.material;
        }

        // Colour variants: the overridden materials change, the others stay.
        std::vector<std::string> variants;
        // Ordered JSON keeps the keys as written in the file, so the comparison also fixes the
        // order in which the model lists its variants.
        if (d.contains("variants"))
            for (const auto& [v, overrides] : d["variants"].items()) variants.push_back(v);
        EXPECT_EQ(model->variants(), variants);
        for (const std::string& v : variants) {
            GameObject* go = model->Instantiate("v_" + v, nullptr, v);
            for (auto* r : go->GetComponentsInChildren<MeshRenderer>()) {
                // `at` throws if a renderer sits on an object that the description does not list
                // as a part, so stray renderers fail the test as well.
                const std::string& mat = materialOfPart.at(r->gameObject()->name());
                const auto& overrides = d["variants"][v];
                Vector4 want = overrides.contains(mat) ? ColourOf(overrides[mat]) : ColourOf(d["materials"][mat]);
                ExpectColour(r->material.color, want, v + "/" + r->gameObject()->name());
            }
            Destroy(go);
        }

        // Clips: one per description clip, its length, looping and events, and its keys as poses.
        ASSERT_EQ(model->clips().size(), d["clips"].size());
        ASSERT_NE(model->controller(), nullptr);
        if (!d["clips"].empty()) {
            EXPECT_EQ(model->controller()->defaultState, d.value("defaultState", std::string("idle")));
        }
        for (std::size_t c = 0; c < d["clips"].size(); ++c) {
            const OrderedJson& dc = d["clips"][c];
            const AnimationClip& clip = model->clips()[c];
            SCOPED_TRACE(clip.name);
            EXPECT_EQ(clip.name, dc["name"].get<std::string>());
            EXPECT_NEAR(clip.duration(), dc["length"].get<float>(), 1e-5f);
            EXPECT_EQ(clip.loop, dc.value("loop", true));
            const AnimatorStateData& st = model->controller()->states[c];
            EXPECT_EQ(st.name, clip.name);
            EXPECT_NEAR(st.length, clip.duration(), 1e-6f);
            EXPECT_EQ(st.loop, clip.loop);
            std::size_t events = dc.contains("events") ? dc["events"].size() : 0;
            // Fatal for the same reason: the loop below indexes both lists of events up to this
            // count.
            ASSERT_EQ(st.events.size(), events);
            for (std::size_t k = 0; k < events; ++k) {
                EXPECT_EQ(st.events[k].functionName, dc["events"][k]["name"].get<std::string>());
                EXPECT_NEAR(st.events[k].normalizedTime, dc["events"][k]["time"].get<float>(), 1e-6f);
            }
            for (const auto& [joint, keys] : dc["tracks"].items()) {
                const int j = model->FindNode(joint);
                ASSERT_GE(j, 0);
                const JointPose& rest = model->restPose()[std::size_t(j)];
                for (const auto& key : keys) {
                    // A new copy of the rest pose for each key, so that a value left by an earlier
                    // key cannot pass for this one's result.
                    std::vector<JointPose> pose = model->restPose();
                    const float t = key["t"].get<float>();
                    clip.Sample(t, false, pose);
                    SCOPED_TRACE(joint + " at " + std::to_string(t));
                    const JointPose& got = pose[std::size_t(j)];
                    if (key.contains("rotation")) {
                        // Keys are written relative to the rest pose: the turn is applied in the
                        // joint's own frame after the rest turn, the position is added and the
                        // scale multiplied. A joint resting at 30 degrees about X with a key of 20
                        // about X should come out at 50.
                        EXPECT_LT(Degrees(got.rotation, rest.rotation * Quat::Euler(V3(key["rotation"]))), 0.05f);
                    }
                    if (key.contains("position")) {
                        EXPECT_NEAR(glm::distance(got.position, rest.position + V3(key["position"])), 0.0f, 1e-5f);
                    }
                    if (key.contains("scale")) {
                        EXPECT_NEAR(glm::distance(got.scale, rest.scale * V3(key["scale"])), 0.0f, 1e-5f);
                    }
                }
            }
        }
    }
    EXPECT_GE(figures, 3);
    // The streamed message is evaluated just when the check fails, so `front()` is not called on
    // an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(ModelTest, FiguresHaveTheirOwnSilhouettesAndStandOnTheGround) {
    // Height limits in world units, and whether the figure is longer along Z than it is high. The
    // last one separates the animals from the upright person.
    struct Case {
        const char* file;
        float minHeight, maxHeight;
        bool longerThanTall;
    };
    const Case cases[] = {
        {"models/person.glb", 1.6f, 1.9f, false},
        {"models/capybara.glb", 0.4f, 0.65f, true},
        {"models/chihuahua.glb", 0.25f, 0.45f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bounds b = Model::Load(c.file)->bounds();
        EXPECT_NEAR(b.min().y, 0.0f, 0.02f);
        EXPECT_GT(b.size().y, c.minHeight);
        EXPECT_LT(b.size().y, c.maxHeight);
        // Compared with the flag rather than merely expected to be true, so the person also fails
        // if it comes out longer than it is tall.
        EXPECT_EQ(b.size().z > b.size().y, c.longerThanTall);
        // Facing +Z: the head is ahead of the middle for the animals.
        if (c.longerThanTall) {
            auto m = Model::Load(c.file);
            JointPose head = m->restPose()[std::size_t(m->FindNode("head"))];
            // Rest positions are relative to the parent, so the head's offset alone says little;
            // the neck's is added to it. The neck's own rotation is left out of this sum.
            EXPECT_GT(head.position.z + m->restPose()[std::size_t(m->FindNode("neck"))].position.z, 0.1f);
        }
    }
}

// The same .glb with the primitive names taken out of its extras: what another viewer sees.
std::string WithoutPrimitiveExtras(const std::string& glb) {
    // A .glb starts with 12 bytes of header (magic, version, total length), then comes the JSON
    // chunk: its length at byte 12, its type at 16 and its text from 20. memcpy reads the length
    // without needing alignment, and takes it in the machine's byte order, while the format is
    // little-endian.
    std::uint32_t jsonLength;
    std::memcpy(&jsonLength, glb.data() + 12, 4);
    nlohmann::json doc = nlohmann::json::parse(glb.substr(20, jsonLength));
    for (auto& mesh : doc["meshes"])
        for (auto& prim : mesh["primitives"]) prim.erase("extras");
    std::string json = doc.dump();
    while (json.size() % 4) json += ' ';
    // Everything after the JSON text, which is the binary chunk with its own length and type, is
    // carried over as it stands.
    const std::string bin = glb.substr(20 + jsonLength);
    std::string out = glb.substr(0, 12);
    // Both lengths must follow the new JSON, which was padded with spaces to a multiple of four as
    // the format asks. Text of 1001 bytes becomes 1004, and with 5000 bytes after it the total is
    // 12 + 8 + 1004 + 5000 = 6024.
    std::uint32_t n = std::uint32_t(json.size()), total = std::uint32_t(12 + 8 + json.size() + bin.size());
    std::memcpy(out.data() + 8, &total, 4);
    out.append(reinterpret_cast<const char*>(&n), 4);
    // The four letters are the chunk's type field, so the text follows its length and type just as
    // in the original layout.
    out += "JSON" + json + bin;
    return out;
}

// Loads each figure twice, once from the edited bytes so that its triangles are read, once
// normally so that it uses the engine's primitives, and holds the first against the second node by
// node.
TEST_F(ModelTest, TheFilesGeometryIsThePrimitiveItStandsFor) {
    for (const char* file : {"person.glb", "capybara.glb", "chihuahua.glb"}) {
        SCOPED_TRACE(file);
        const std::string bytes = WithoutPrimitiveExtras(Read(Figures() / file));
        auto drawn = Model::LoadFromMemory({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, file);
        auto cheap = Model::Load(std::string("models/") + file);
        ASSERT_FALSE(drawn->isPlaceholder()) << drawn->error();
        // Fatal, because the loop pairs the nodes of both models by index.
        ASSERT_EQ(drawn->nodes().size(), cheap->nodes().size());
        for (std::size_t i = 0; i < cheap->nodes().size(); ++i) {
            if (cheap->nodes()[i].parts.empty()) continue;
            SCOPED_TRACE(cheap->nodes()[i].name);
            const ModelPart& want = cheap->nodes()[i].parts[0];
            const TriangleMeshPtr& mesh = drawn->nodes()[i].parts.at(0).mesh;
            ASSERT_NE(mesh, nullptr);
            // The same box as the primitive of that size ...
            EXPECT_NEAR(glm::distance(mesh->bounds().size(), want.size), 0.0f, 2e-3f);
            EXPECT_NEAR(glm::distance(mesh->bounds().center, want.center), 0.0f, 1e-3f);
            // ... closed and wound outwards in the engine's frame, with normals pointing out.
            double volume = 0.0;
            const auto& p = mesh->positions();
            const auto& idx = mesh->indices();
            // Sums the signed volumes of the tetrahedra between the origin and each triangle. A
            // centred unit cube has 12 triangles of 1/12 each, giving 1. Triangles wound inwards
            // count negative, so a mesh turned inside out fails the lower limit below.
            for (std::size_t t = 0; t + 2 < idx.size(); t += 3)
                volume += double(glm::dot(p[idx[t]], glm::cross(p[idx[t + 1]], p[idx[t + 2]]))) / 6.0;
            const float box = want.size.x * want.size.y * want.size.z;
            // The limits cover the shapes in use: a cone fills about 0.26 of its box (pi/12), a
            // sphere about 0.52 and a cube all of it, with a little room for rounding at the top.
            EXPECT_GT(volume, 0.25 * box);
            EXPECT_LT(volume, 1.0001 * box);
            int outward = 0;
            // Counts vertices whose normal points away from the mesh's origin. More than nine
            // tenths must do so, which leaves room for a few at edges or tips: of 100 vertices at
            // least 91.
            for (std::size_t v = 0; v < p.size(); ++v) outward += glm::dot(mesh->normals()[v], p[v]) > 0.0f;
            EXPECT_GT(outward, int(p.size() * 9 / 10));
        }
    }
}

TEST_F(ModelTest, LoadsOncePerPath) {
    auto a = Model::Load("models/person.glb");
    auto b = Model::Load("models/person.glb");
    // An absolute path to the same file has to find the entry made by the relative one, so the
    // cache cannot simply go by the text it was given.
    auto c = Model::Load(Model::assetRoot() / "models" / "person.glb");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    Model::ClearCache();
    // `a` still holds the first model, so its memory cannot be reused and a different pointer
    // proves that the file was loaded anew.
    EXPECT_NE(Model::Load("models/person.glb"), a);
}

// --- arbitrary meshes, written by hand ---

std::string Base64(const std::string& in) {
    // The standard alphabet, indexed by six bits at a time.
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise be
        // extended with ones and spoil the bits of its neighbours. "Man" is 0x4D616E, which splits
        // into 19, 22, 5 and 46 and gives "TWFu".
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
    }
    // One or two bytes may remain, and "=" fills the group up to four characters: "M" gives "TQ=="
    // and "Ma" gives "TWE=". The triangle's 128 bytes make 42 full groups with two bytes left
    // over.
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
    }
    return out;
}

template <class T> void Append(std::string& buf, const std::vector<T>& v) {
    // Copies the values as they lie in memory, so T has to be a plain number type, and the result
    // matches glTF on little-endian machines.
    buf.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

// One triangle in glTF's frame, facing +Z (counter-clockwise from the front), with normals,
// linear vertex colours and a material; its node placed by a matrix.
nlohmann::json TriangleDocument() {
    std::string buf;
    Append(buf, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});                   // 0: positions, 36 bytes
    Append(buf, std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});                   // 36: normals
    Append(buf, std::vector<float>{0.5f, 0, 0, 1, 0, 0.5f, 0, 1, 0, 0, 0.5f, 1}); // 72: colours, 48 bytes
    // The fourth index just rounds the buffer up to 128 bytes. The view below is 6 bytes long and
    // the accessor counts 3, so it is not part of the triangle.
    Append(buf, std::vector<std::uint16_t>{0, 1, 2, 0});                          // 120: indices (padded)
    using J = nlohmann::json;
    // Translation (1, 2, 3), a quarter turn about Y, scale 2, column-major.
    J matrix = J::array({0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1});
    // Everything is linked by index: the scene names node 0, the node mesh 0, the mesh its
    // accessors, and each accessor the view with the same number. Component type 5126 is a 32-bit
    // float and 5123 an unsigned 16-bit integer, matching the vectors above. The tests edit copies
    // of this document to break one link at a time.
    return J{{"asset", {{"version", "2.0"}}},
             {"scene", 0},
             {"scenes", J::array({{{"nodes", {0}}}})},
             {"nodes", J::array({{{"name", "Tri"}, {"mesh", 0}, {"matrix", matrix}}})},
             {"materials", J::array({{{"name", "orange"},
                                      {"pbrMetallicRoughness", {{"baseColorFactor", {1.0, 0.21404, 0.0, 1.0}}}}}})},
             {"meshes",
              J::array({{{"primitives", J::array({{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"COLOR_0", 2}}},
                                                   {"indices", 3},
                                                   {"material", 0}}})}}})},
             {"buffers",
              J::array({{{"byteLength", buf.size()}, {"uri", "data:application/octet-stream;base64," + Base64(buf)}}})},
             {"bufferViews", J::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                                       {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
                                       {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 48}},
                                       {{"buffer", 0}, {"byteOffset", 120}, {"byteLength", 6}}})},
             {"accessors", J::array({{{"bufferView", 0},
                                      {"componentType", 5126},
                                      {"count", 3},
                                      {"type", "VEC3"},
                                      {"min", {0, 0, 0}},
                                      {"max", {1, 1, 0}}},
                                     {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
                                     {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}},
                                     {{"bufferView", 3}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}})}};
}

std::shared_ptr<const Model> FromJson(const nlohmann::json& doc, const std::string& label = "test") {
    // The span passed on points into this local string, so the bytes are valid just for the length
    // of the call. Plain JSON goes through the same entry point as binary files.
    std::string text = doc.dump();
    return Model::LoadFromMemory({reinterpret_cast<const unsigned char*>(text.data()), text.size()}, label);
}

TEST_F(ModelTest, ArbitraryTriangleMeshComesInMirroredIntoTheEnginesFrame) {
    auto model = FromJson(TriangleDocument());
    ASSERT_FALSE(model->isPlaceholder()) << model->error();
    ASSERT_EQ(model->nodes().size(), 1u);
    const ModelNode& n = model->nodes()[0];
    // The matrix comes apart into place, turn and scale; X is mirrored, and so is the turn.
    EXPECT_NEAR(glm::distance(n.rest.position, Vector3(-1, 2, 3)), 0.0f, 1e-5f);
    // The file's matrix sends X to -Z, which is +90 degrees about Y. Seen in a mirror that swaps
    // left and right, the same turn runs the other way, hence -90.
    EXPECT_LT(Degrees(n.rest.rotation, Quat::AngleAxis(-90, Vec3::up)), 0.01f);
    EXPECT_NEAR(glm::distance(n.rest.scale, Vector3(2.0f)), 0.0f, 1e-5f);

    ASSERT_EQ(n.parts.size(), 1u);
    const TriangleMeshPtr& mesh = n.parts[0].mesh;
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->triangleCount(), 1u);
    const auto& p = mesh->positions();
    const auto& i = mesh->indices();
    EXPECT_EQ(p[1], Vector3(-1, 0, 0));
    // Still facing +Z, and wound so cross(b - a, c - a) points out of the front, as the engine wants.
    Vector3 face = glm::cross(p[i[1]] - p[i[0]], p[i[2]] - p[i[0]]);
    EXPECT_GT(glm::dot(face, Vector3(0, 0, 1)), 0.0f);
    EXPECT_EQ(mesh->normals()[0], Vector3(0, 0, 1));
    // Vertex colours stay linear, as the file has them; the material's comes back as authored
    // (glTF's linear 0.214 is sRGB 0.5).
    ASSERT_TRUE(mesh->hasColors());
    EXPECT_NEAR(mesh->colors()[0].r, 0.5f, 1e-6f);
    EXPECT_NEAR(mesh->colors()[1].g, 0.5f, 1e-6f);
    EXPECT_NEAR(mesh->colors()[2].b, 0.5f, 1e-6f);
    ExpectColour(model->materials()[0].material.color, Vector4(1.0f, 0.5f, 0.0f, 1.0f), "material");
    // The box is that of the mirrored corners: the file's X range of 0 to 1 becomes -1 to 0. Exact
    // comparison works because these values are exact in floating point, and a mirrored zero
    // equals zero whatever its sign.
    EXPECT_EQ(mesh->bounds().min(), Vector3(-1, 0, 0));
    EXPECT_EQ(mesh->bounds().max(), Vector3(0, 1, 0));

    // As objects: the renderer holds the mesh and measures by it.
    GameObject* go = model->Instantiate("Shape");
    auto* r = go->GetComponentInChildren<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->customMesh, mesh);
    // Local bounds are those of the mesh itself, without the node's scale of 2.
    EXPECT_EQ(r->localBounds(), mesh->bounds());
    ExpectColour(r->material.color, Vector4(1.0f, 0.5f, 0.0f, 1.0f), "renderer");
}

TEST_F(ModelTest, MeshWithoutNormalsGetsFacetedOnesAndPrimitiveExtrasTakeTheCheapPath) {
    // One document is changed step by step, so the later cases also go without normals.
    nlohmann::json doc = TriangleDocument();
    doc["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL");
    auto plain = FromJson(doc);
    ASSERT_FALSE(plain->isPlaceholder()) << plain->error();
    const TriangleMeshPtr& mesh = plain->nodes()[0].parts[0].mesh;
    ASSERT_NE(mesh, nullptr);
    for (const Vector3& nrm : mesh->normals()) EXPECT_NEAR(glm::distance(nrm, Vector3(0, 0, 1)), 0.0f, 1e-5f);

    doc["meshes"][0]["primitives"][0]["extras"] = {{"primitive", "Capsule"}, {"size", {0.2, 0.8, 0.3}}};
    auto cheap = FromJson(doc);
    const ModelPart& part = cheap->nodes()[0].parts[0];
    // No mesh although the triangle is still in the file: a primitive name the engine knows takes
    // precedence over the geometry.
    EXPECT_EQ(part.mesh, nullptr);
    EXPECT_EQ(part.primitive, PrimitiveMesh::Capsule);
    EXPECT_NEAR(glm::distance(part.size, Vector3(0.2f, 0.8f, 0.3f)), 0.0f, 1e-6f);

    // An unknown primitive name falls back to the geometry, with a word in the log.
    doc["meshes"][0]["primitives"][0]["extras"] = {{"primitive", "Teapot"}, {"size", {1, 1, 1}}};
    auto unknown = FromJson(doc);
    EXPECT_NE(unknown->nodes()[0].parts[0].mesh, nullptr);
    // The list is not cleared in this test, so a count of one also shows that the two loads before
    // it gave no warning.
    EXPECT_EQ(warnings.size(), 1u);
}

// --- files that cannot be used ---

TEST_F(ModelTest, BadFilesGiveOneLogLineAndAVisiblePlaceholderOfTheExpectedSize) {
    const std::string glb = Read(Figures() / "person.glb");
    nlohmann::json cycle = TriangleDocument();
    // A lists B as its child and B lists A, so walking the tree from the scene's node 0 would go
    // round without end unless the loader notices.
    cycle["nodes"] = nlohmann::json::array({{{"name", "A"}, {"children", {1}}}, {{"name", "B"}, {"children", {0}}}});
    nlohmann::json pastBuffer = TriangleDocument();
    // A thousand positions of 12 bytes need 12000 bytes, while the view holds 36.
    pastBuffer["accessors"][0]["count"] = 1000;
    nlohmann::json noMesh = TriangleDocument();
    noMesh["meshes"][0]["primitives"][0]["attributes"].erase("POSITION");
    struct Case {
        const char* label;
        const char* file; // null: no file at all
        std::string bytes;
    };
    const Case cases[] = {
        {"missing", nullptr, ""},
        {"empty", "empty.glb", ""},
        {"not glTF", "text.gltf", "this is not a model"},
        {"JSON, not glTF", "other.gltf", R"({"hello": "world"})"},
        {"cut short", "short.glb", glb.substr(0, 300)},
        {"binary header only", "header.glb", glb.substr(0, 12)},
        {"a node is its own ancestor", "cycle.gltf", cycle.dump()},
        {"an accessor past its buffer", "past.gltf", pastBuffer.dump()},
        {"nothing drawable", "nomesh.gltf", noMesh.dump()},
    };
    // Different on each axis, so that swapped axes in the placeholder would show.
    const Vector3 expectedSize(0.4f, 0.6f, 0.8f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Emptied for each case, since the counts below are exact.
        errors.clear();
        warnings.clear();
        fs::path path = c.file ? Write(c.file, c.bytes) : dir / "absent.glb";
        auto model = Model::Load(path, expectedSize);
        ASSERT_TRUE(model->isPlaceholder());
        EXPECT_FALSE(model->error().empty());
        ASSERT_EQ(errors.size(), 1u);
        // The line must name the file, or nobody could tell from the log which model to mend.
        EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];

        GameObject* go = model->Instantiate("Figure");
        auto renderers = go->GetComponentsInChildren<MeshRenderer>();
        // Fatal, because the checks below read the first renderer.
        ASSERT_EQ(renderers.size(), 1u);
        EXPECT_EQ(renderers[0]->mesh, PrimitiveMesh::Cube);
        ExpectColour(renderers[0]->material.color, Vector4(1, 0, 1, 1), "magenta");
        EXPECT_NEAR(glm::distance(renderers[0]->bounds().size(), expectedSize), 0.0f, 1e-5f);
        EXPECT_NEAR(renderers[0]->bounds().min().y, 0.0f, 1e-5f); // stands where the figure would
        EXPECT_TRUE(renderers[0]->isVisible());
        EXPECT_NE(go->GetComponent<ModelInstance>(), nullptr);
        // A script that drives the figure it expected gets a log line, not a crash.
        auto* anim = go->GetComponent<Animator>();
        ASSERT_NE(anim, nullptr);
        anim->CrossFadeInFixedTime("walk", 0.2f);
        ModelInstance::PoseAll();
        EXPECT_EQ(errors.size(), 1u);
        // The unknown state gives one warning, and posing the placeholder afterwards adds none.
        EXPECT_EQ(warnings.size(), 1u);
        Destroy(go);

        // Said once: a second load of the path is quiet, and sized for its own caller.
        auto again = Model::Load(path, Vector3(1.0f));
        EXPECT_TRUE(again->isPlaceholder());
        // The failure is remembered for the path but the size is not: this caller gets a box of 1,
        // not the 0.4 by 0.6 by 0.8 of the first one.
        EXPECT_NEAR(glm::distance(again->bounds().size(), Vector3(1.0f)), 0.0f, 1e-5f);
        EXPECT_EQ(errors.size(), 1u);
    }
}

TEST_F(ModelTest, CorruptedBytesNeverCrashAndNeverLeaveAnInvisibleFigure) {
    const std::string glb = Read(Figures() / "capybara.glb");
    // A fixed seed makes all 300 cases the same on each run, so the number printed on a failure is
    // enough to reproduce it.
    std::uint32_t seed = 12345;
    // A linear congruential generator; unsigned arithmetic wraps at 32 bits. The replacement bytes
    // come from the top eight bits, because the low bits of such a generator repeat after short
    // periods.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 300; ++i) {
        std::string bytes = glb;
        // A few bytes anywhere: header, JSON or binary chunk.
        for (int k = 0; k < 1 + i % 4; ++k) bytes[next() % bytes.size()] = char(next() >> 24);
        // Every fifth case is also cut to a random length, from nothing at all up to one byte less
        // than the whole.
        if (i % 5 == 0) bytes.resize(next() % bytes.size());
        auto model = Model::LoadFromMemory({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()},
                                           "corrupt", Vector3(0.5f));
        GameObject* go = model->Instantiate("Figure");
        // Some damaged files still load and others become placeholders. Either way there has to be
        // something to see, so the test does not ask which it was.
        EXPECT_FALSE(go->GetComponentsInChildren<MeshRenderer>().empty()) << "case " << i;
        Destroy(go);
    }
    // One frame at the end, so that the engine also has to get through an update after all those
    // figures have come and gone.
    e.RunFrames(1, 0.1f);
}

// --- objects and poses ---

struct WaveCounter : Component, AnimationEventReceiver {
    ENGINE_COMPONENT(WaveCounter)
    std::vector<float> at;
    // Events with another name are refused with false and leave no entry, so the size of `at`
    // counts EventWave alone. The stored time is the engine's clock when the event arrived.
    bool OnAnimationEvent(std::string_view e) override {
        if (e != "EventWave") return false;
        at.push_back(Time::time());
        return true;
    }
};

class ModelPoseTest : public ModelTest {
protected:
    // The base class is constructed first, so the cache is already empty and the log hook in place
    // when the file is loaded, and a failure to load would land in `errors`.
    ModelPoseTest() : person(Model::Load("models/person.glb")) {}
    std::shared_ptr<const Model> person;

    // Every joint some clip moves, as the objects stand now.
    std::vector<JointPose> JointsNow(const ModelInstance& inst) const {
        // Starts from the rest pose, so nodes that no clip moves hold the same values here as in a
        // pose built by `ClipPose`, which starts the same way.
        std::vector<JointPose> out = person->restPose();
        for (int j : person->animatedNodes()) {
            Transform* t = inst.node(j);
            out[std::size_t(j)] = {t->localPosition(), t->localRotation(), t->localScale()};
        }
        return out;
    }
    void ExpectPose(const std::vector<JointPose>& got, const std::vector<JointPose>& want, float degrees = 0.05f) {
        // A fatal check returns from this helper alone; the test that called it goes on. Here it
        // keeps the loop from reading past the shorter of the two poses.
        ASSERT_EQ(got.size(), want.size());
        for (int j : person->animatedNodes()) {
            SCOPED_TRACE(person->nodes()[std::size_t(j)].name);
            EXPECT_NEAR(glm::distance(got[std::size_t(j)].position, want[std::size_t(j)].position), 0.0f, 1e-4f);
            EXPECT_LT(Degrees(got[std::size_t(j)].rotation, want[std::size_t(j)].rotation), degrees);
            EXPECT_NEAR(glm::distance(got[std::size_t(j)].scale, want[std::size_t(j)].scale), 0.0f, 1e-4f);
        }
    }
    std::vector<JointPose> ClipPose(const std::string& clip, float seconds) const {
        std::vector<JointPose> p = person->restPose();
        // The clip is used without a null check, so the name must be one the person has. Time is
        // in seconds, and callers holding a normalized time convert it with `TimeAt` first.
        person->FindClip(clip)->Sample(seconds, p);
        return p;
    }
};

TEST_F(ModelPoseTest, InstantiateMakesOneObjectPerNodeWithAnAnimatorOnTheModelsStates) {
    GameObject* go = person->Instantiate("Shopper");
    auto* inst = go->GetComponent<ModelInstance>();
    auto* anim = go->GetComponent<Animator>();
    ASSERT_NE(inst, nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->controller(), person->controller());
    EXPECT_EQ(anim->GetCurrentStateName(), "idle");
    // Nodes are looked up through the instance by the model's own index, the numbering that the
    // posing code and the helpers above rely on.
    for (std::size_t i = 0; i < person->nodes().size(); ++i) {
        const ModelNode& n = person->nodes()[i];
        Transform* t = inst->node(int(i));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->gameObject()->name(), n.name);
        // Nodes without a parent in the file hang directly under the object that carries the
        // instance and the animator.
        Transform* parent = n.parent >= 0 ? inst->node(n.parent) : go->transform();
        EXPECT_EQ(t->parent(), parent);
        EXPECT_EQ(t->localPosition(), n.rest.position);
        // A node's parts become renderers on its own object, not extra children, so the number of
        // objects equals the number of nodes.
        EXPECT_EQ(t->gameObject()->GetComponents<MeshRenderer>().size(), n.parts.size());
    }
    EXPECT_EQ(inst->FindNode("elbow_R"), inst->node(person->FindNode("elbow_R")));
    EXPECT_EQ(GameObject::Find("Shopper/hips/spine/shoulder_R/elbow_R/hand_R")->transform()->parent(),
              inst->FindNode("elbow_R"));
}

TEST_F(ModelPoseTest, CopiesOfATemplatePoseTheirOwnJoints) {
    GameObject* tmpl = person->CreateTemplate("ShopperTemplate");
    GameObject* copy = Instantiate(tmpl);
    e.RunFrames(1, 0.1f);
    auto* inst = copy->GetComponent<ModelInstance>();
    ASSERT_NE(inst, nullptr);
    Transform* elbow = inst->FindNode("elbow_R");
    ASSERT_NE(elbow, nullptr);
    // Climbs to the top of the joint's hierarchy. If the copied instance still referred to the
    // template's joints, this would end at the template instead of the copy.
    Transform* root = elbow;
    while (root->parent()) root = root->parent();
    EXPECT_EQ(root, copy->transform());
    // Started partway in, so that the elbow is clearly turned by the time the pose is applied.
    copy->GetComponent<Animator>()->Play("wave", 0.4f);
    inst->ApplyPose();
    EXPECT_GT(Degrees(elbow->localRotation(), Quaternion(1, 0, 0, 0)), 1.0f);
    auto* tmplElbow = tmpl->GetComponent<ModelInstance>()->FindNode("elbow_R");
    // Posing the copy must leave the template exactly at rest, since later copies are made from
    // it.
    EXPECT_EQ(tmplElbow->localRotation(), person->restPose()[std::size_t(person->FindNode("elbow_R"))].rotation);
}

TEST_F(ModelPoseTest, HeadlessFramesNeverMoveTheJoints) {
    GameObject* go = person->Instantiate("Shopper");
    auto* anim = go->GetComponent<Animator>();
    anim->Play("walk");
    e.RunFrames(20, 1.0f / 60.0f);
    // Shows that the animator's clock did run: 20 frames of 1/60 s are a third of a second.
    // Without this, joints at rest would prove nothing.
    EXPECT_GT(anim->normalizedTime(), 0.2f);
    auto* inst = go->GetComponent<ModelInstance>();
    ExpectPose(JointsNow(*inst), person->restPose(), 1e-4f);
    // The render step's call is what poses them.
    ModelInstance::PoseAll();
    // The expected pose is taken at the animator's own time, turned into seconds of the looping
    // clip, so small rounding in the frame steps does not matter.
    ExpectPose(JointsNow(*inst), ClipPose("walk", person->FindClip("walk")->TimeAt(anim->normalizedTime(), true)));
}

TEST_F(ModelPoseTest, PoseFollowsTheStateTimeAndTheAnimatorSpeed) {
    GameObject* go = person->Instantiate("Shopper");
    auto* anim = go->GetComponent<Animator>();
    auto* inst = go->GetComponent<ModelInstance>();
    anim->Play("walk");
    anim->SetSpeed(2.0f);
    e.RunFrames(3, 0.1f); // 0.3 s at double speed: 0.6 s into the 1 s cycle
    EXPECT_NEAR(anim->normalizedTime(), 0.6f, 1e-4f);
    inst->ApplyPose();
    ExpectPose(JointsNow(*inst), ClipPose("walk", 0.6f));
    e.RunFrames(3, 0.1f); // wraps: 1.2 s is 0.2 s into the next cycle
    inst->ApplyPose();
    ExpectPose(JointsNow(*inst), ClipPose("walk", 0.2f));

    // A state that does not loop holds its last pose.
    anim->SetSpeed(1.0f);
    anim->Play("wave");
    e.RunFrames(30, 0.1f);
    inst->ApplyPose();
    ExpectPose(JointsNow(*inst), ClipPose("wave", 2.0f));
}

TEST_F(ModelPoseTest, ACrossFadeHalfwayIsTheBlendOfBothPoses) {
    GameObject* go = person->Instantiate("Shopper");
    auto* anim = go->GetComponent<Animator>();
    auto* inst = go->GetComponent<ModelInstance>();
    e.RunFrames(3, 0.1f); // idle for 0.3 s
    // The fade lasts 0.8 s, so the four frames of 0.1 s that follow bring it to 0.4 / 0.8 = 0.5.
    anim->CrossFadeInFixedTime("walk", 0.8f);
    e.RunFrames(4, 0.1f);
    ASSERT_TRUE(anim->IsInTransition());
    ASSERT_NEAR(anim->transitionProgress(), 0.5f, 1e-4f);
    EXPECT_EQ(anim->GetPreviousStateName(), "idle");

    // Both states have a time of their own. The fading one is read from the animator's previous
    // state, so the test does not have to assume how far it moved during the fade.
    std::vector<JointPose> idle =
        ClipPose("idle", person->FindClip("idle")->TimeAt(anim->previousNormalizedTime(), true));
    std::vector<JointPose> walk = ClipPose("walk", person->FindClip("walk")->TimeAt(anim->normalizedTime(), true));
    // Given its full length before the call, because the blend is written into it.
    std::vector<JointPose> want(idle.size());
    BlendPoses(idle, walk, 0.5f, want);
    // Not merely one of the two: the figure is between them.
    ASSERT_GT(Degrees(idle[std::size_t(person->FindNode("hip_L"))].rotation,
                      walk[std::size_t(person->FindNode("hip_L"))].rotation),
              10.0f);
    inst->ApplyPose();
    ExpectPose(JointsNow(*inst), want);

    // Five more frames make 0.9 s since the fade began, past its 0.8 s.
    e.RunFrames(5, 0.1f); // the fade is over: walk alone
    ASSERT_FALSE(anim->IsInTransition());
    inst->ApplyPose();
    ExpectPose(JointsNow(*inst), ClipPose("walk", person->FindClip("walk")->TimeAt(anim->normalizedTime(), true)));
}

TEST_F(ModelPoseTest, AStateWithoutAClipHoldsTheRestPoseAndSaysSoOnce) {
    // A copy, because the person's controller is shared by the figures made from the cached model
    // and must not gain a state. The state added below has no clip of the same name in the file.
    auto controller = std::make_shared<AnimatorController>(*person->controller());
    controller->states.push_back({"dance", 1.0f, true, 1.0f, {}});
    std::vector<ModelInstance*> figures;
    for (int i = 0; i < 2; ++i) {
        GameObject* go = person->Instantiate("Shopper" + std::to_string(i));
        auto* anim = go->GetComponent<Animator>();
        anim->SetController(controller);
        anim->Play("walk");
        e.RunFrames(3, 0.1f);
        figures.push_back(go->GetComponent<ModelInstance>());
        // The joints are first moved into the walk. If they had stayed at rest, holding the rest
        // pose later on would pass without anything having been done.
        figures.back()->ApplyPose();
        anim->Play("dance");
    }
    warnings.clear();
    // Two figures over five frames give ten occasions to complain, and a single warning is allowed
    // for all of them.
    for (int frame = 0; frame < 5; ++frame) {
        e.RunFrames(1, 0.1f);
        ModelInstance::PoseAll();
    }
    for (ModelInstance* f : figures) ExpectPose(JointsNow(*f), person->restPose(), 1e-3f);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("dance"), std::string::npos);
}

// A customer carries several bodies, one shown, all driven by the animator on its root: the
// hidden ones are not drawn, so their joints are left alone until they are shown.
TEST_F(ModelPoseTest, OnlyTheShownBodyOfSeveralIsPosed) {
    GameObject* root = GameObject::Create("Customer");
    auto* anim = root->AddComponent<Animator>(person->controller());
    std::vector<GameObject*> bodies;
    std::vector<ModelInstance*> poses;
    for (int i = 0; i < 3; ++i) {
        GameObject* body = person->Instantiate("Body" + std::to_string(i), root->transform());
        // The body's own animator and instance are switched off, so that the components on the
        // root are the ones that drive its joints.
        body->GetComponent<Animator>()->SetEnabled(false);
        ModelInstance* own = body->GetComponent<ModelInstance>();
        own->SetEnabled(false);
        std::vector<Ref<Transform>> joints;
        // The list has one entry per node, in the model's order, because `Bind` gets no names and
        // the joints are later addressed by node index.
        for (int n = 0; n < int(person->nodes().size()); ++n) joints.emplace_back(own->node(n));
        auto* driven = root->AddComponent<ModelInstance>();
        driven->Bind(person, std::move(joints));
        poses.push_back(driven);
        body->SetActive(i == 1);
        bodies.push_back(body);
    }
    anim->Play("walk");
    e.RunFrames(3, 0.1f);
    const auto walkNow = [&] { return ClipPose("walk", person->FindClip("walk")->TimeAt(anim->normalizedTime(), true)); };
    // Taken after the frames and right before posing, so a change reported later can come just
    // from `PoseAll`.
    const std::uint64_t stamp = Transform::changeClock();
    ModelInstance::PoseAll();
    ExpectPose(JointsNow(*poses[1]), walkNow());
    for (int hidden : {0, 2})
        for (int j : person->animatedNodes()) {
            SCOPED_TRACE(person->nodes()[std::size_t(j)].name);
            // Checked by change stamp rather than by value: writing the same pose again would
            // leave the values alike but would still be work spent on a hidden body.
            EXPECT_FALSE(poses[std::size_t(hidden)]->node(j)->ChangedSince(stamp));
        }
    // Another body shown: it takes the pose on the next drawn frame.
    bodies[1]->SetActive(false);
    bodies[2]->SetActive(true);
    // The animator sits on the root and keeps running whichever body is shown, so the new body
    // joins the walk at its current time instead of starting over.
    e.RunFrames(2, 0.1f);
    ModelInstance::PoseAll();
    ExpectPose(JointsNow(*poses[2]), walkNow());
}

TEST_F(ModelPoseTest, EventsFromTheFileFireAtTheirTimesWithoutAWindow) {
    GameObject* go = person->Instantiate("Shopper");
    auto* counter = go->AddComponent<WaveCounter>();
    auto* anim = go->GetComponent<Animator>();
    const float start = Time::time();
    anim->Play("wave"); // 2 s, EventWave at half
    // Four seconds, twice the clip's length, so an event that fired again on a second pass would
    // be counted.
    e.RunFrames(40, 0.1f);
    ASSERT_EQ(counter->at.size(), 1u); // the clip does not loop: once
    // Half of 2 s is 1 s after the start. Frames are 0.1 s apart, so the tolerance accepts an
    // event in the frame at 1.0 s but not one that comes a whole frame early or late.
    EXPECT_NEAR(counter->at[0] - start, 1.0f, 0.051f);
}

} // namespace
