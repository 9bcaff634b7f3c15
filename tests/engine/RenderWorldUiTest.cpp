// World canvases in few draws: each canvas's vertices go to world space and its indices into one
// buffer, and only what would draw the same way in the same place in the order shares a draw.
#include "engine/render/WorldUiMerge.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Shaped as a UI draw list's vertex.
struct Vec2f {
    float x, y;
};
struct Vert {
    Vec2f pos, uv;
    std::uint32_t col;
};

// A quad per command, each with its own texture; `at` places the canvas.
struct Canvas {
    std::vector<Vert> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<WorldUiCommand> commands;
    Matrix4 model{1.0f};
};

Canvas MakeCanvas(std::initializer_list<std::uint32_t> textures, Vector3 at) {
    Canvas c;
    c.model = glm::scale(glm::translate(Matrix4(1.0f), at), Vector3(0.01f));
    for (std::uint32_t tex : textures) {
        const auto base = std::uint16_t(c.vertices.size());
        const float x = float(c.commands.size()) * 10.0f;
        for (int k = 0; k < 4; ++k)
            c.vertices.push_back({{x + float(k & 1) * 8.0f, float(k >> 1) * 4.0f}, {0.5f, 0.5f}, 0xFF00FF00u + tex});
        c.commands.push_back({tex, c.indices.size(), 6});
        for (int i : {0, 1, 2, 2, 1, 3}) c.indices.push_back(std::uint16_t(base + i));
    }
    return c;
}

void AddTo(WorldUiMerge& m, const Canvas& c, std::uint32_t font = 99) {
    m.Add(c.model, std::span<const Vert>(c.vertices), std::span<const std::uint16_t>(c.indices),
          std::span<const WorldUiCommand>(c.commands), font);
}

struct Step {
    bool isBreak;
    std::vector<std::uint32_t> textures; // one quad each
};

struct Want {
    std::uint32_t texture;
    std::size_t quads;
    std::size_t segment;
};

struct MergeCase {
    const char* what;
    std::vector<Step> steps;
    std::vector<Want> draws;
};

} // namespace

TEST(RenderWorldUi, CanvasesShareADrawOnlyWhereTheOrderAllows) {
    const MergeCase cases[] = {
        {"price tags in a row, one texture", {{false, {5}}, {false, {5}}, {false, {5}}}, {{5, 3, 0}}},
        {"a tag's card and text, tag after tag", {{false, {7, 5}}, {false, {7, 5}}}, {{7, 1, 0}, {5, 1, 0}, {7, 1, 0}, {5, 1, 0}}},
        {"the font by default", {{false, {0}}, {false, {99}}, {false, {0}}}, {{99, 3, 0}}},
        {"a glass box between two tags", {{false, {5}}, {true, {}}, {false, {5}}}, {{5, 1, 0}, {5, 1, 1}}},
        {"two in a row after a glass box", {{true, {}}, {false, {5}}, {false, {5, 6}}, {true, {}}},
         {{5, 2, 1}, {6, 1, 1}}},
        {"an empty canvas keeps a run going", {{false, {5}}, {false, {}}, {false, {5}}}, {{5, 2, 0}}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        WorldUiMerge m;
        m.Clear();
        std::size_t quads = 0;
        for (const Step& s : c.steps) {
            if (s.isBreak) {
                m.Break();
                continue;
            }
            Canvas canvas;
            if (s.textures.size() == 1) canvas = MakeCanvas({s.textures[0]}, {0, 0, 0});
            if (s.textures.size() == 2) canvas = MakeCanvas({s.textures[0], s.textures[1]}, {0, 0, 0});
            quads += s.textures.size();
            AddTo(m, canvas);
        }
        ASSERT_EQ(m.draws().size(), c.draws.size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < c.draws.size(); ++i) {
            EXPECT_EQ(m.draws()[i].texture, c.draws[i].texture) << "draw " << i;
            EXPECT_EQ(m.draws()[i].count, c.draws[i].quads * 6) << "draw " << i;
            EXPECT_EQ(m.draws()[i].segment, c.draws[i].segment) << "draw " << i;
            // Draws follow each other through the index buffer, in order, with nothing left out.
            EXPECT_EQ(m.draws()[i].firstIndex, next) << "draw " << i;
            next += m.draws()[i].count;
        }
        EXPECT_EQ(next, quads * 6);
        EXPECT_EQ(m.indices().size(), quads * 6);
        EXPECT_EQ(m.vertices().size(), quads * 4);
    }
}

TEST(RenderWorldUi, EachCanvasLandsWhereItsOwnTransformPutsIt) {
    WorldUiMerge m;
    const Canvas a = MakeCanvas({5}, {1, 2, 3});
    Canvas b = MakeCanvas({5, 5}, {-4, 0, 8});
    b.model = glm::rotate(b.model, glm::radians(90.0f), Vector3(0, 1, 0));
    AddTo(m, a);
    AddTo(m, b);
    ASSERT_EQ(m.draws().size(), 1u);
    ASSERT_EQ(m.indices().size(), 18u);
    // Every index names the vertex its own canvas meant: the triangles are the same points.
    const std::vector<const Canvas*> owners = {&a, &b, &b};
    for (std::size_t i = 0; i < m.indices().size(); ++i) {
        const Canvas& c = *owners[i / 6];
        const std::size_t local = i < 6 ? i : i - 6;
        const Vert& v = c.vertices[c.indices[local]];
        const Vector4 want = c.model * Vector4(v.pos.x, v.pos.y, 0.0f, 1.0f);
        const WorldUiVertex& got = m.vertices()[m.indices()[i]];
        EXPECT_NEAR(got.position[0], want.x, 1e-5f) << "index " << i;
        EXPECT_NEAR(got.position[1], want.y, 1e-5f) << "index " << i;
        EXPECT_NEAR(got.position[2], want.z, 1e-5f) << "index " << i;
        EXPECT_EQ(got.color, v.col);
        EXPECT_EQ(got.uv[0], v.uv.x);
    }
    // A command that points past its list's indices is left out, and nothing else with it.
    Canvas bad = MakeCanvas({5, 5}, {0, 0, 0});
    bad.commands[1].firstIndex = 40;
    AddTo(m, bad);
    EXPECT_EQ(m.indices().size(), 24u);
    EXPECT_EQ(m.draws().back().count, 24u);
}
