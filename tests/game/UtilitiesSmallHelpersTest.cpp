// Colours, maths, text helpers, JSON arrays, deep copy, big numbers, the benchmark and the bar.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "game/Utilities/Common/AssetsList.h"
#include "game/Utilities/Common/Benchmark.h"
#include "game/Utilities/Common/BigNumberAlphaExtension.h"
#include "game/Utilities/Common/ColorHelper.h"
#include "game/Utilities/Common/CustomProgressBar.h"
#include "game/Utilities/Common/JsonHelper.h"
#include "game/Utilities/Common/MathExtension.h"
#include "game/Utilities/Common/MiscExtension.h"
#include "game/Utilities/Common/MiscHelper.h"
#include "game/Utilities/Common/ObjectCopier.h"
#include "game/Utilities/Common/StringBuilderExtension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace Utilities::Common;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Colours are compared channel by channel with a small tolerance, since values such as 122/255
// have no exact float.
void ExpectColor(const Color& got, const Color& want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << "channel " << i;
}

// Collects messages of level Warning and above so tests can check what was logged, or that nothing
// was. The fixture passes itself as the hook's context, so the hook has to be removed before the
// fixture goes away.
struct QuietLog : ::testing::Test {
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::SetHook([](engine::LogLevel l, std::string_view m, void* self) {
            if (l >= engine::LogLevel::Warning) static_cast<QuietLog*>(self)->logged.emplace_back(m);
        }, this);
    }
    void TearDown() override {
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }
    std::vector<std::string> logged;
};

// The expected JSON text lists its keys in the order given to JSON_FIELDS. The defaulted
// comparison lets the round trip be checked field by field.
struct DataItem {
    int id = 0;
    std::string name;
    float price = 0;
    JSON_FIELDS(id, name, price)
    bool operator==(const DataItem&) const = default;
};

} // namespace

// --- colours -------------------------------------------------------------------------------

TEST(ColorHelperTest, HexToColor) {
    // The prefixes "#", "0x" and both together are accepted, in either letter case. Six digits
    // give alpha 1; the last pair of eight is the alpha, so 80 hex becomes 128/255.
    struct Case {
        const char* hex;
        Color want;
    } cases[] = {
        {"#FF000080", {1, 0, 0, 128.0f / 255.0f}}, {"0x00FF00", {0, 1, 0, 1}}, {"00ff00", {0, 1, 0, 1}},
        {"#007AA5", {0, 122.0f / 255, 165.0f / 255, 1}}, {"0x#FFFFFF", {1, 1, 1, 1}},
        {"FFFFFF0", {1, 1, 1, 1}}, // seven characters: no alpha read
    };
    for (const auto& c : cases) {
        auto got = ColorHelper::TryHexToColor(c.hex);
        ASSERT_TRUE(got) << c.hex;
        ExpectColor(*got, c.want);
    }
}

TEST_F(QuietLog, BadHexTextIsLoggedAndGivesWhite) {
    // Too short in three ways (empty, three digits, four digits), then a bad digit in the red pair
    // and one in the alpha pair.
    for (const char* bad : {"", "#FFF", "GG0000", "#FF00", "FF0000GG"}) {
        EXPECT_FALSE(ColorHelper::TryHexToColor(bad)) << bad;
        ExpectColor(ColorHelper::HexToColor(bad), Color(1.0f));
    }
    // Both functions run on each of the five texts, yet five entries are expected: one per text,
    // not two.
    EXPECT_EQ(logged.size(), 5u);
}

TEST(ColorHelperTest, IntAndHexConversions) {
    // All four channels at 255 set all 32 bits, which as a signed int is -1.
    EXPECT_EQ(ColorHelper::ColorToInt(Color(1, 1, 1, 1)), -1);
    ExpectColor(ColorHelper::IntToColor(-1), Color(1, 1, 1, 1));
    EXPECT_EQ(ColorHelper::ColorToInt(Color(1, 0, 0, 1)), int(0xFF0000FFu));
    EXPECT_EQ(ColorHelper::ColorToInt(Color(0, 0, 0, 0)), 0);
    // 0.5 * 255 = 127.5 rounds to even 128.
    EXPECT_EQ(ColorHelper::ColorToInt(Color(0, 0, 0, 0.5f)), 128);
    // Red sits in the highest byte and alpha in the lowest: the bytes 80, 40, 20, 10 hex come back
    // as 128, 64, 32 and 16 over 255.
    ExpectColor(ColorHelper::IntToColor(0x80402010), Color(128.0f / 255, 64.0f / 255, 32.0f / 255, 16.0f / 255));
    // The values with the top bit set are negative ints, and they must survive the round trip as
    // well.
    for (int v : {0, 1, 0x12345678, int(0x9ABCDEF0u), -1}) EXPECT_EQ(ColorHelper::ColorToInt(ColorHelper::IntToColor(v)), v);
    EXPECT_EQ(ColorHelper::ColorToInt(Color(kNaN, 0, 0, 0)), 0);

    // ToHex writes red, green and blue only; the alpha of 0.2 leaves no trace.
    EXPECT_EQ(ColorHelper::ToHex(Color(1, 0, 0, 0.2f)), "FF0000");
    EXPECT_EQ(ColorHelper::ToHex(ColorHelper::CGBlue), "007AA5");
    // Channels are clamped before conversion: 2.0 becomes FF, while -1.0 and NaN both become 00.
    EXPECT_EQ(ColorHelper::ToHex(Color(2.0f, -1.0f, kNaN, 1)), "FF0000");
    EXPECT_EQ(ColorHelper::ToHex(ColorHelper::DarkViolet), "9400D3");
    EXPECT_EQ(ColorHelper::ToHex(ColorHelper::ElectricBlue), "7DF9FF");
    EXPECT_EQ(ColorHelper::DeepPink.a, 1.0f);
}

// --- maths ---------------------------------------------------------------------------------

TEST(MathExtensionTest, SignAndRound) {
    EXPECT_EQ(MathExtension::Sign(-4), -1);
    EXPECT_EQ(MathExtension::Sign(0), 0);
    EXPECT_EQ(MathExtension::Sign(9), 1);
    EXPECT_EQ(MathExtension::Sign(-0.5f), -1);
    EXPECT_EQ(MathExtension::Sign(0.0f), 0);
    // NaN is neither above nor below zero, so it counts as 0.
    EXPECT_EQ(MathExtension::Sign(kNaN), 0);

    engine::Vector3 r = MathExtension::Round({1.2345f, -2.5f, 0.125f}, 2);
    EXPECT_NEAR(r.x, 1.23f, 1e-6f);
    EXPECT_FLOAT_EQ(r.y, -2.5f);
    EXPECT_FLOAT_EQ(r.z, 0.12f); // 12.5 rounds to even
    engine::Vector3 whole = MathExtension::Round({2.5f, 3.5f, -0.5f}, 0);
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -0.5 to zero. The comparison does not
    // tell -0 from 0.
    EXPECT_EQ(whole, engine::Vector3(2.0f, 4.0f, -0.0f));
    // Scaling 3e38 by 10^5 exceeds the float range, so a plain multiply, round and divide would
    // return infinity. Such a component must come back unchanged, as must one that is already
    // infinite.
    engine::Vector3 big = MathExtension::Round({3e38f, 1.0f, kInf}, 5);
    EXPECT_EQ(big.x, 3e38f);
    EXPECT_EQ(big.z, kInf);
}

TEST(MathExtensionTest, ToBinary) {
    // The second number says how many low bits are written, highest first, so 5 in three bits is
    // "101". A space goes before each group of eight counted from the right, except at the very
    // start of a full 32-bit text. That is why 8 and 16 bits begin with a space and 32 bits do
    // not.
    struct Case {
        int val, bits;
        const char* want;
    } cases[] = {
        {5, 8, " 00000101"},
        {5, 3, "101"},
        {-1, 32, "11111111 11111111 11111111 11111111"},
        {0x0102, 16, " 00000001 00000010"},
        {1, 0, ""},
        {1, -4, ""},
        {1, 99, "00000000 00000000 00000000 00000001"}, // clamped to 32
    };
    for (const auto& c : cases) EXPECT_EQ(MathExtension::ToBinary(c.val, c.bits), c.want) << c.val << "/" << c.bits;
}

TEST(MathExtensionTest, ToPositiveAngle) {
    // Only negative angles are wrapped; 360 and 725 stay as they are. For -450 the remainder is
    // -90, and adding 360 gives 270. For -360 the sum is 360 itself, so a second remainder is
    // needed to bring it to 0.
    struct Case {
        float in, want;
    } cases[] = {
        {-90, 270}, {-360, 0}, {-720, 0}, {-450, 270}, {0, 0}, {45, 45}, {360, 360}, {725, 725},
        {-1e10f, std::fmod(std::fmod(-1e10f, 360.0f) + 360.0f, 360.0f)}, {-kInf, 0},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(MathExtension::ToPositiveAngle(c.in), c.want) << c.in;
    EXPECT_TRUE(std::isnan(MathExtension::ToPositiveAngle(kNaN)));
    // The comparison above treats -0 and 0 as equal, so the sign is checked separately.
    EXPECT_FALSE(std::signbit(MathExtension::ToPositiveAngle(-360.0f)));
    // Each axis is handled on its own: -370 has remainder -10 and becomes 350, while 370 is
    // positive and stays.
    EXPECT_EQ(MathExtension::ToPositiveAngle(engine::Vector3(-10, 370, -370)), engine::Vector3(350, 370, 350));
}

TEST(MathExtensionTest, DistanceTo) {
    engine::Engine e;
    auto* a = engine::GameObject::Create("a");
    auto* b = engine::GameObject::Create("b");
    a->transform()->SetPosition({1, 2, 3});
    // The offset from a is (3, 4, 0), which gives a distance of exactly 5.
    b->transform()->SetPosition({4, 6, 3});
    EXPECT_FLOAT_EQ(MathExtension::DistanceTo(a, engine::Vector3(1, 2, 4)), 1.0f);
    EXPECT_FLOAT_EQ(MathExtension::DistanceTo(engine::Vector3(0.0f), engine::Vector3(3, 4, 0)), 5.0f);
    EXPECT_FLOAT_EQ(MathExtension::DistanceTo(a, b->transform()), 5.0f);
    // A missing object on either side counts as infinitely far, so it loses any search for the
    // nearest one.
    EXPECT_EQ(MathExtension::DistanceTo(nullptr, b->transform()), kInf);
    EXPECT_EQ(MathExtension::DistanceTo(a, static_cast<engine::Component*>(nullptr)), kInf);
}

// --- text ----------------------------------------------------------------------------------

TEST(MiscHelperTest, SeparateStringAndNum) {
    // The first number found is cut out, and the text on both sides of it is joined to form the
    // rest. Later numbers stay in the rest. A sign belongs to the number only when it stands
    // directly before it, so "+-3" gives "-3" and leaves the plus.
    struct Case {
        const char* in;
        const char* number;
        const char* rest;
    } cases[] = {
        {"abc123def", "123", "abcdef"},
        {"x-1.5e3y", "-1.5e3", "xy"},
        {"Level12.", "12", "Level."},
        {"v.5", ".5", "v"},
        {"+-3 apples", "-3", "+ apples"},
        {"1e+ 1e5", "1", "e+ e5"},      // an exponent without digits is not part of it
        {"7 and 7 and 77", "7", " and  and "},
        {"12.34.56", "12.34", ".56"},
        {"no digits", "", "no digits"},
        {"", "", ""},
        {"E5 9e-2", "5", "E 9e-2"},
    };
    for (const auto& c : cases) {
        // Both outputs start with old text, so the cases without a number also show that they are
        // overwritten.
        std::string number = "stale", rest = "stale";
        MiscHelper::SeparateStringAndNum(c.in, number, rest);
        EXPECT_EQ(number, c.number) << c.in;
        EXPECT_EQ(rest, c.rest) << c.in;
    }
}

TEST(MiscHelperTest, SeparateStringAndNumOnLongInput) {
    // A long run that never completes a number, then one: linear, no deep recursion.
    std::string text(200000, '+');
    text += std::string(200000, '.') + "x42";
    std::string number, rest;
    MiscHelper::SeparateStringAndNum(text, number, rest);
    EXPECT_EQ(number, "42");
    // Just the two digits of "42" are taken out; the 400000 signs and dots and the "x" all remain.
    EXPECT_EQ(rest.size(), text.size() - 2);
    std::string digits(300000, '9');
    MiscHelper::SeparateStringAndNum(digits, number, rest);
    EXPECT_EQ(number.size(), digits.size());
    EXPECT_TRUE(rest.empty());
}

TEST(MiscHelperTest, JoinReverseClearRaise) {
    // Empty and missing entries are skipped together with their separator, so no doubled ", "
    // appears.
    EXPECT_EQ(MiscHelper::JoinString(", ", std::vector<std::optional<std::string>>{"a", "", std::nullopt, "b"}), "a, b");
    EXPECT_EQ(MiscHelper::JoinString("-", std::vector<std::string>{"", "x", "", "y", "z"}), "x-y-z");
    EXPECT_EQ(MiscHelper::JoinString("-", std::vector<std::string>{}), "");

    std::string s = "abc";
    MiscHelper::Reverse(s);
    EXPECT_EQ(s, "cba");
    // Characters of two and three bytes must move as units; reversing single bytes would leave
    // invalid UTF-8.
    s = "a\xC3\xA9\xE2\x9D\xA4z"; // a, é, ❤, z
    MiscHelper::Reverse(s);
    // The literal is split before the "a" because a hex escape takes in every hex digit that
    // follows, and "a" is one.
    EXPECT_EQ(s, "z\xE2\x9D\xA4\xC3\xA9" "a");
    s = "\xC3x"; // a broken sequence moves byte by byte
    MiscHelper::Reverse(s);
    EXPECT_EQ(s, "x\xC3");

    std::string builder(1000, 'x');
    EXPECT_EQ(&StringBuilderExtension::Clear(builder), &builder);
    EXPECT_TRUE(builder.empty());
    // Clearing must also give the memory back, which std::string::clear alone need not do.
    EXPECT_LT(builder.capacity(), 1000u);

    // Calling an empty std::function directly throws std::bad_function_call, so Raise has to check
    // first.
    std::function<void(int, int)> add;
    int sum = 0;
    MiscExtension::Raise(add, 1, 2); // unset: nothing
    add = [&](int a, int b) { sum = a + b; };
    MiscExtension::Raise(add, 1, 2);
    EXPECT_EQ(sum, 3);
    MiscHelper::CollectGC();
}

// --- JSON arrays, copies, big numbers --------------------------------------------------------

TEST_F(QuietLog, JsonArraysRoundTrip) {
    const std::vector<DataItem> items = {{1, "cat food", 2.5f}, {2, "cage", 40.0f}};
    const std::string text = JsonHelper::ListToJson(items);
    // A whole float is written with its decimal, 40.0, while the int fields have none.
    EXPECT_EQ(text, R"([{"id":1,"name":"cat food","price":2.5},{"id":2,"name":"cage","price":40.0}])");
    EXPECT_EQ(JsonHelper::ArrayToJson(std::span<const DataItem>(items)), text);
    EXPECT_EQ(JsonHelper::ListToJson(std::vector<DataItem>{}), "[]");
    EXPECT_EQ(JsonHelper::ListToJson(std::vector<int>{3, 4}), "[3,4]");
    EXPECT_EQ(JsonHelper::GetJsonList<DataItem>(text), items);
    EXPECT_EQ(JsonHelper::GetJsonArray<DataItem>(text), items);
    EXPECT_TRUE(logged.empty());
}

TEST_F(QuietLog, JsonArrayFailuresLogTheElementType) {
    // The fifth text would turn into two balanced objects if it were pasted into an {"array":...}
    // wrapper. It is not a valid array by itself and must be refused.
    for (const char* bad : {"", "{}", "[1,", "nope", R"([1]} , {"array":[2])", "3"}) {
        EXPECT_EQ(JsonHelper::GetJsonList<DataItem>(bad), std::nullopt) << bad;
        EXPECT_EQ(JsonHelper::GetJsonArray<int>(bad), std::nullopt) << bad;
    }
    ASSERT_FALSE(logged.empty());
    // The first entry comes from the GetJsonList<DataItem> call, which runs before the int one.
    EXPECT_NE(logged[0].find("DataItem"), std::string::npos) << logged[0];
}

TEST(ObjectCopierTest, CloneIsADeepValueCopy) {
    struct Shop {
        std::string name;
        std::vector<int> shelves;
        std::map<std::string, float> prices;
    };
    Shop original{"pets", {1, 2}, {{"fish", 3.5f}}};
    auto copy = ObjectCopier::Clone(&original);
    ASSERT_TRUE(copy);
    // The original is changed after the clone, in both containers, so shared storage would show up
    // in the copy.
    original.shelves.push_back(3);
    original.prices["fish"] = 9;
    EXPECT_EQ(copy->shelves, (std::vector<int>{1, 2}));
    EXPECT_EQ(copy->prices["fish"], 3.5f);
    EXPECT_EQ(ObjectCopier::Clone<Shop>(nullptr), nullptr);
}

TEST(BigNumberTest, ToBigNumber) {
    // readable times 10^pow gives back the input: 5e12 becomes 5e11 with pow 1, and -3e20 becomes
    // -3e11 with pow 9. length counts the digits before the decimal point of the readable value,
    // without the sign, so 7.5 has 1 and 5e11 has 12.
    struct Case {
        float in;
        float readable;
        int pow, length;
    } cases[] = {
        {0, 0, 0, 1}, {7.5f, 7.5f, 0, 1}, {-123.0f, -123.0f, 0, 3}, {5e11f, 5e11f, 0, 12}, {5e12f, 5e11f, 1, 12},
        {-3e20f, -3e11f, 9, 12},
    };
    for (const auto& c : cases) {
        BigNumberAlpha n = BigNumberAlphaExtension::ToBigNumber(c.in);
        // The tolerance is relative because the values span twenty powers of ten; for 0 it is 0,
        // so that case must match exactly.
        EXPECT_NEAR(n.readableValue, c.readable, std::fabs(c.readable) * 1e-5f) << c.in;
        EXPECT_EQ(n.pow, c.pow) << c.in;
        EXPECT_EQ(n.valueLength, c.length) << c.in;
    }
    BigNumberAlpha huge = BigNumberAlphaExtension::ToBigNumber(std::numeric_limits<float>::max());
    EXPECT_LE(std::fabs(huge.readableValue), BigNumberAlpha::MAX_READ_VALUE);
    // Infinity and NaN come back at once, untouched.
    EXPECT_EQ(BigNumberAlphaExtension::ToBigNumber(kInf).pow, 0);
    EXPECT_EQ(BigNumberAlphaExtension::ToBigNumber(-kInf).readableValue, -kInf);
    EXPECT_TRUE(std::isnan(BigNumberAlphaExtension::ToBigNumber(kNaN).readableValue));
}

TEST(AssetsListTest, NewListsStartEmpty) {
    AssetsList<int> ints;
    EXPECT_TRUE(ints.source.empty());
    SpritesList sprites;
    EXPECT_TRUE(sprites.showBox);
    EXPECT_FALSE(sprites.readonly);
    EXPECT_TRUE(sprites.source.empty());
}

// --- benchmark and progress bar ----------------------------------------------------------------

TEST(BenchmarkTest, ReportsWholeSecondFiguresAndWaitsItsDelayOnce) {
    engine::Engine e;
    Benchmark* b = Benchmark::Instance();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->gameObject()->name(), "Benchmark");
    EXPECT_FALSE(b->enabled());
    EXPECT_EQ(Benchmark::Instance(), b);

    // The figures start at -1, a value no report is expected to give, so a callback that did not
    // run is noticed.
    int calls = 0, fps = -1, minFps = -1, maxFps = -1;
    auto report = [&](int f, int lo, int hi) {
        ++calls;
        fps = f;
        minFps = lo;
        maxFps = hi;
    };
    // Both steps are powers of two, so their sums are exact and a second ends on a known frame. A
    // step such as 0.02 would pile up rounding errors and could move the boundary by a frame.
    constexpr float k16 = 1.0f / 16, k32 = 1.0f / 32; // exact frame steps
    // Eight frames of 1/16 s make exactly the 0.5 s asked for. No whole second was completed, so
    // the minimum and maximum are still at their starting values of 1000 and 0.
    b->StartBenchmark(0.5f, report, 0.0f);
    e.RunFrames(8, k16);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fps, 0); // shorter than a second: no figure yet
    EXPECT_EQ(minFps, 1000);
    EXPECT_EQ(maxFps, 0);
    EXPECT_FALSE(b->enabled());

    // Real frame time is counted, so time scale 0 does not stop it. After the 0.5 s delay the
    // first figure also holds the previous run's 8 frames of 0.5 s (the counters carry over):
    // 16 frames in 1 s, then 32 in 1 s, then 16 in the last second.
    engine::Time::SetTimeScale(0.0f);
    b->StartBenchmark(2.5f, report, 0.5f);
    e.RunFrames(7, k16);
    e.RunFrames(8, k16);
    EXPECT_EQ(b->fps, 16);
    // 32 frames of 1/32 s fill the second whole second, hence the figure of 32.
    e.RunFrames(32, k32);
    EXPECT_EQ(b->fps, 32);
    // The fps field is updated during the run, but the callback waits for the end.
    EXPECT_EQ(calls, 1);
    // 16 frames of 1/16 s add the last second: 0.5 + 1 + 1 makes the 2.5 s. The report carries the
    // latest figure, 16, along with the extremes 16 and 32.
    e.RunFrames(16, k16);
    // The time scale is global and has to be put back for the code that follows.
    engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(fps, 16);
    EXPECT_EQ(minFps, 16);
    EXPECT_EQ(maxFps, 32);

    // The delay is not waited again.
    b->StartBenchmark(0.1f, report, 0.5f);
    // Two frames are 0.125 s: enough for the 0.1 s run but far less than the 0.5 s delay, so the
    // report can come only if the delay is skipped.
    e.RunFrames(2, k16);
    EXPECT_EQ(calls, 3);

    // A second benchmark object destroys itself when it starts.
    auto* other = engine::GameObject::Create("another")->AddComponent<Benchmark>();
    // Two frames leave room for the component to start and for its object to be removed.
    e.Tick(0.05f);
    e.Tick(0.05f);
    EXPECT_EQ(engine::GameObject::Find("another"), nullptr);
    (void)other;
}

TEST(CustomProgressBarTest, FillAndColours) {
    engine::Engine e;
    auto* bar = engine::GameObject::Create("bar");
    auto* bg = bar->AddComponent<engine::MeshRenderer>();
    engine::GameObject::Create("label", bar->transform()); // no renderer
    // The fill sits two levels down, behind a label and a holder without renderers. The bar must
    // look past both, and must not take its own background renderer for the fill.
    auto* fillHolder = engine::GameObject::Create("fillHolder", bar->transform());
    auto* fillObj = engine::GameObject::Create("fill", fillHolder->transform());
    auto* fill = fillObj->AddComponent<engine::MeshRenderer>();
    fillObj->transform()->SetLocalScale({1, 2, 3});

    CustomProgressBar p;
    // Only the background is assigned; the fill has to be found from it.
    p.sprProgressBar = bg;
    EXPECT_EQ(p.gameObject(), bar);
    EXPECT_EQ(p.transform(), bar->transform());
    p.SetFillAmount(0.25f);
    // The amount becomes the x scale alone, and the 2 and 3 on the other axes are kept.
    EXPECT_EQ(fillObj->transform()->localScale(), engine::Vector3(0.25f, 2, 3));
    EXPECT_FLOAT_EQ(p.fillAmount(), 0.25f);
    p.SetFillAmount(7.0f);
    EXPECT_FLOAT_EQ(p.fillAmount(), 1.0f);
    p.SetFillAmount(-1.0f);
    EXPECT_FLOAT_EQ(p.fillAmount(), 0.0f);
    // The bar is at 0 after the clamped -1, and NaN must leave it there instead of reaching the
    // transform.
    p.SetFillAmount(kNaN);
    EXPECT_FLOAT_EQ(p.fillAmount(), 0.0f);

    p.SetBgColor(ColorHelper::CGRed);
    p.SetValueColor(ColorHelper::AppleGreen);
    EXPECT_EQ(bg->material.color, ColorHelper::CGRed);
    EXPECT_EQ(fill->material.color, ColorHelper::AppleGreen);
    EXPECT_EQ(p.valueColor(), ColorHelper::AppleGreen);
    // Switches off the whole bar object, not just its renderer.
    p.SetActive(false);
    EXPECT_FALSE(bar->activeSelf());

    CustomProgressBar empty; // nothing wired: harmless
    empty.SetFillAmount(0.5f);
    // Without a fill object the amount is not remembered, so it reads 0 and not the 0.5 just set.
    EXPECT_EQ(empty.fillAmount(), 0.0f);
    empty.SetActive(true);
}
