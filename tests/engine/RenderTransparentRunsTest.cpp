// Transparent things share a draw only when the order they blend in cannot show: neighbours in
// the far-to-near order that draw alike and cover no pixel in common.
#include "engine/render/TransparentRuns.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <vector>

using namespace engine;

namespace {

// A rectangle whose place is known; a default ScreenRect is not.
ScreenRect Rect(float x0, float y0, float x1, float y1) { return ScreenRect{x0, y0, x1, y1, true}; }

// rects and kind run in parallel, one entry per thing in drawing order. The lengths in runs add up
// to the number of rects.
struct RunCase {
    const char* what;
    std::vector<ScreenRect> rects;
    std::vector<int> kind; // things of one kind draw alike
    std::size_t most;
    std::vector<std::size_t> runs; // lengths, front to back of the list
};

} // namespace

TEST(RenderTransparentRuns, NeighboursShareADrawOnlyWhereTheyCannotOverlap) {
    // Counts as overlapping everything, so it can neither join a run nor be joined.
    const ScreenRect unknown{};
    const RunCase cases[] = {
        {"bottles far apart on the screen", {Rect(-0.9f, 0, -0.8f, 0.1f), Rect(0, 0, 0.1f, 0.1f), Rect(0.5f, 0, 0.6f, 0.1f)},
         {0, 0, 0}, 64, {3}},
        {"the third covers the first, not the second",
         {Rect(0, 0, 0.1f, 0.1f), Rect(0.5f, 0, 0.6f, 0.1f), Rect(0.05f, 0.05f, 0.2f, 0.2f)}, {0, 0, 0}, 64, {2, 1}},
        {"edges that touch share pixels", {Rect(0, 0, 0.1f, 0.1f), Rect(0.1f, 0, 0.2f, 0.1f)}, {0, 0}, 64, {1, 1}},
        {"another mesh between", {Rect(-0.9f, 0, -0.8f, 0.1f), Rect(0, 0, 0.1f, 0.1f), Rect(0.5f, 0, 0.6f, 0.1f)},
         {0, 1, 0}, 64, {1, 1, 1}},
        {"one partly behind the eye", {Rect(-0.9f, 0, -0.8f, 0.1f), unknown, Rect(0.5f, 0, 0.6f, 0.1f)}, {0, 0, 0},
         64, {1, 1, 1}},
        {"no more than the cap", {Rect(-0.9f, 0, -0.8f, 0.1f), Rect(0, 0, 0.1f, 0.1f), Rect(0.5f, 0, 0.6f, 0.1f)},
         {0, 0, 0}, 2, {2, 1}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::size_t> runs;
        // Each run starts where the last one ended. In the second case the third rectangle, from x
        // 0.05, meets the first, which ends at 0.1, so the run stops at two and a new one starts:
        // {2, 1}.
        for (std::size_t i = 0; i < c.rects.size();) {
            // The limit is the cap or what is left of the list, whichever is less: with a cap of 2
            // and three things, 2 and then 1.
            const std::size_t n = RunFrom(
                std::span<const ScreenRect>(c.rects), i,
                [&](std::size_t a, std::size_t b) { return c.kind[a] == c.kind[b]; }, std::min(c.most, c.rects.size() - i));
            // A thing can always be drawn alone. A run of zero would keep i in place and the loop
            // would never end.
            ASSERT_GE(n, 1u);
            runs.push_back(n);
            i += n;
        }
        EXPECT_EQ(runs, c.runs);
    }
}

TEST(RenderTransparentRuns, ABoxLandsWhereItsCornersDoAndNowhereKnownWhenBehindTheEye) {
    // Looking down +Z from the origin, as the engine's cameras do.
    const Matrix4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 100.0f);
    const Matrix4 vp = proj * glm::lookAtLH(Vector3(0.0f), Vector3(0, 0, 1), Vector3(0, 1, 0));
    // The second argument is the full size, so this box spans -0.5 to 0.5 across and 4.5 to 5.5 in
    // depth.
    const ScreenRect ahead = ProjectBox(Bounds({0, 0, 5}, {1, 1, 1}), vp);
    ASSERT_TRUE(ahead.known);
    EXPECT_LT(ahead.x0, 0.0f);
    EXPECT_GT(ahead.x1, 0.0f);
    // The near face is the widest on screen: 0.5 / (4.5 * tan 30 * 16/9) is about 0.11 each side,
    // 0.22 in all.
    EXPECT_LT(ahead.x1 - ahead.x0, 0.5f);
    // Every corner lies inside what it reports.
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the low or high side on each axis, giving all eight corners;
        // dividing by w then takes them to screen coordinates.
        const Vector4 c = vp * Vector4((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 5.5f : 4.5f, 1.0f);
        EXPECT_GE(c.x / c.w, ahead.x0);
        EXPECT_LE(c.x / c.w, ahead.x1);
        EXPECT_GE(c.y / c.w, ahead.y0);
        EXPECT_LE(c.y / c.w, ahead.y1);
    }
    // Its leftmost point on screen is the far corner, 1.5 / (5.5 * tan 30 * 16/9), about 0.27,
    // well clear of 0.11.
    const ScreenRect right = ProjectBox(Bounds({2, 0, 5}, {1, 1, 1}), vp);
    EXPECT_FALSE(ahead.Overlaps(right));
    // Some corners have a negative w here, and dividing by it would mirror them to the wrong side
    // of the screen.
    EXPECT_FALSE(ProjectBox(Bounds({0, 0, 0}, {1, 1, 1}), vp).known) << "around the eye";
    EXPECT_TRUE(ProjectBox(Bounds({0, 0, 0}, {1, 1, 1}), vp).Overlaps(right)) << "what is not known overlaps all";
}
