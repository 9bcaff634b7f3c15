// Sprites by name: files when present, generated tiles for everything else.
#include "engine/ui/Ui.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Silences stderr and counts messages of warning level or above while in scope. The hook holds a
// raw pointer to this object, so the destructor has to unhook it before the object goes away.
struct QuietLog {
    int warnings = 0;
    QuietLog() {
        Log::SetStderrEnabled(false);
        Log::SetHook([](LogLevel l, std::string_view, void* self) {
            if (l >= LogLevel::Warning) ++static_cast<QuietLog*>(self)->warnings;
        }, this);
    }
    ~QuietLog() {
        Log::SetHook(nullptr, nullptr);
        Log::SetStderrEnabled(true);
    }
};

class UiSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        root = fs::temp_directory_path() / ("petshop-sprites-" + std::to_string(::getpid()));
        fs::create_directories(root / "sprites");
        Sprites::SetAssetRoot(root);
    }
    void TearDown() override {
        Sprites::SetAssetRoot({});
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(UiSpriteTest, EveryNameGivesAVisibleTile) {
    QuietLog log;
    // None of these has a file in the empty sprites directory, so each must fall back to a
    // generated tile.
    const char* names[] = {"spr_Blue", "icon_Capybara", "Cage_1", "x", "", "../../etc/passwd", "a/b",
                           "\xe6\x97\xa5\xe6\x9c\xac", "a very long name with spaces and 123 digits"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        SpritePtr s = Sprites::Get(name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->origin, Sprite::Origin::Generated);
        ASSERT_EQ(s->pixels.size(), std::size_t(s->width) * s->height * 4);
        EXPECT_GT(s->width, 0);
        // Opaque in the middle, clear in the corner, and a label drawn over the tile colour.
        const int n = s->width;
        // Returns the RGBA bytes of one pixel. Rows are packed without padding, and n also serves
        // as the height below, so tiles must be square.
        auto px = [&](int x, int y) { return &s->pixels[(std::size_t(y) * n + x) * 4]; };
        EXPECT_EQ(px(n / 2, n / 2)[3], 255);
        EXPECT_EQ(px(0, 0)[3], 0);
        int ink = 0;
        for (int y = 0; y < n; ++y)
            for (int x = n / 4; x < 3 * n / 4; ++x)
                if (px(x, y)[0] != px(n / 2, 8)[0] && px(x, y)[3] == 255) ++ink;
        // Ink is an opaque pixel in the middle half of the columns whose red differs from the tile
        // colour, sampled in row 8.
        EXPECT_GT(ink, 20);
        EXPECT_FALSE(s->label.empty());
        EXPECT_EQ(Sprites::Get(name), s); // made once
    }
    // Every name was requested twice, so this also shows that a repeated request does not warn
    // again.
    EXPECT_EQ(log.warnings, 3); // "", "../../etc/passwd" and "a/b" are no file names
    EXPECT_NE(Sprites::ColorFor("spr_Blue"), Sprites::ColorFor("spr_Gray"));
}

TEST(UiSpriteLabel, ShortTagFromTheName) {
    // A lead-in such as spr_, icon_ or btn is dropped. One remaining word gives its first two
    // letters, several give the initials of the first two; "img" alone keeps its letters, and a
    // name without any gives "?".
    const std::pair<const char*, const char*> cases[] = {
        {"spr_Blue", "BL"}, {"Cage_1", "C1"},     {"icon_Capybara", "CA"}, {"btnBuy", "BU"},
        {"DoubleDryRack", "DD"}, {"x", "X"},      {"", "?"},               {"__", "?"},
        {"spr_green", "GR"}, {"img", "IM"},
    };
    for (auto [name, label] : cases) EXPECT_EQ(Sprites::LabelFor(name), label) << name;
}

TEST_F(UiSpriteTest, PngFromTheAssetsWinsAndABrokenOneFallsBack) {
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128,
                                  1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11, 12};
    // The last argument is the row stride in bytes, 3 pixels of 4; a return of 0 means the write
    // failed.
    ASSERT_NE(stbi_write_png((root / "sprites" / "spr_Test.png").string().c_str(), 3, 2, 4, rgba, 3 * 4), 0);
    SpritePtr s = Sprites::Get("spr_Test");
    EXPECT_EQ(s->origin, Sprite::Origin::File);
    EXPECT_EQ(s->width, 3);
    EXPECT_EQ(s->height, 2);
    // Byte equality rules out flipped rows and colours multiplied by alpha, which would wipe out a
    // pixel like (1, 2, 3, 4).
    EXPECT_EQ(s->pixels, std::vector<std::uint8_t>(std::begin(rgba), std::end(rgba)));

    // The temporary stream closes at the end of this statement, so the text is on disk before Get
    // reads it.
    std::ofstream(root / "sprites" / "spr_Broken.png") << "not a png at all";
    QuietLog log;
    SpritePtr broken = Sprites::Get("spr_Broken");
    EXPECT_EQ(broken->origin, Sprite::Origin::Generated);
    EXPECT_EQ(log.warnings, 1);

    // An image takes the sprite's size on request.
    Engine e;
    auto* img = Ui::Create<Image>("Icon", Ui::CreateCanvas("Canvas")->transform());
    img->SetSprite("spr_Test");
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->rect().size(), Vector2(3, 2));
    // No such file exists, so the native size becomes that of the square generated tile.
    img->SetSprite("spr_Missing");
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->rect().size(), Vector2(float(Sprites::kGeneratedSize)));
    EXPECT_EQ(img->sprite()->label, "MI");
}

} // namespace
