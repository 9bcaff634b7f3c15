/*
 * Turns records declared with JSON_FIELDS into JSON text and back through JsonUtility, then
 * compares exact text, whole records and logged warnings. ToJson feeds FromJson in the round-trip
 * tests, while hand-written texts feed the reading rules. FromJson into an existing record changes
 * what the text names, the optional form starts from a default record, and FromJsonStrict drops
 * list elements it cannot read whole and counts them. SampleBox supplies a record with non-default
 * values, so a member that was wrongly reset or overwritten shows up in the comparison. LogCapture
 * reroutes the process-wide Log while it lives, so only one may be active at a time.
 */
#include "engine/JsonRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace {

using engine::AssetRef;
using engine::JsonUtility;
using engine::Log;
using engine::LogLevel;

// Enums appear in the text as their numbers, so Cage is written as 7, not by name or position.
// Null is 0, the value a fresh list element holds, and so what an unreadable entry in goods turns
// into.
enum class GoodsType { Null = 0, Food = 1, Toy = 2, Cage = 7 };
// The one-byte underlying type sets the accepted range to 0 to 255. High is above 127, so code
// that passed the byte through a signed char would turn 200 into -56 and fail the round trip.
enum class Grade : std::uint8_t { Low = 1, High = 200 };

// The tests fill this by position, as in {1, 300.0f, {...}}, so moving a field changes their
// meaning.
struct DataRack {
    int slot = 0;
    float fill = 0;
    std::vector<GoodsType> goods;
    // Names are written in this order, and the text tests compare whole strings, so a new or moved
    // name also changes their expected text.
    JSON_FIELDS(slot, fill, goods)
    bool operator==(const DataRack&) const = default;
};

struct DataBox {
    GoodsType type = GoodsType::Null;
    int count = 0;
    glm::vec3 pos{};
    std::vector<DataRack> racks;
    bool open = false;
    std::string name;
    float price = 0;
    AssetRef icon;
    JSON_FIELDS(type, count, pos, racks, open, name, price, icon)
    bool operator==(const DataBox&) const = default;
};

// Holds the member kinds that the round-trip test covers together. A new member needs a place in
// JSON_FIELDS and a non-default value in that test; otherwise a member that is never written still
// compares equal to its default.
struct Everything {
    short s = 0;
    long l = 0;
    std::int64_t i64 = 0;
    std::uint32_t u32 = 0;
    std::uint64_t u64 = 0;
    Grade grade = Grade::Low;
    double d = 0;
    float f = 0;
    glm::vec2 v2{};
    // This constructor takes w first, so the default is the identity rotation.
    glm::quat q{1, 0, 0, 0};
    std::vector<std::vector<int>> grid;
    std::vector<std::string> tags;
    // A vector<bool> packs its bits and hands out proxies instead of bool references, so it cannot
    // be read through the same element reference as the other lists.
    std::vector<bool> flags;
    std::vector<float> weights;
    DataRack rack;
    std::vector<DataBox> boxes;
    JSON_FIELDS(s, l, i64, u32, u64, grade, d, f, v2, q, grid, tags, flags, weights, rack, boxes)
    bool operator==(const Everything&) const = default;
};

// Integer fields of different width and sign, used to probe the ends of their ranges. There is no
// operator==, so the test checks the fields one at a time.
struct Limits {
    int i = 0;
    std::uint8_t u8 = 0;
    Grade grade = Grade::Low;
    std::uint64_t u64 = 0;
    JSON_FIELDS(i, u8, grade, u64)
};

// Each default equals the number in the member's name, so a dropped, repeated or swapped member
// shows up as a wrong number in the text.
struct Wide {
    int f00 = 0, f01 = 1, f02 = 2, f03 = 3, f04 = 4, f05 = 5, f06 = 6, f07 = 7, f08 = 8, f09 = 9;
    int f10 = 10, f11 = 11, f12 = 12, f13 = 13, f14 = 14, f15 = 15, f16 = 16, f17 = 17, f18 = 18, f19 = 19;
    int f20 = 20, f21 = 21, f22 = 22, f23 = 23, f24 = 24, f25 = 25, f26 = 26, f27 = 27, f28 = 28, f29 = 29;
    int f30 = 30, f31 = 31, f32 = 32, f33 = 33, f34 = 34, f35 = 35, f36 = 36, f37 = 37, f38 = 38, f39 = 39;
    int f40 = 40, f41 = 41, f42 = 42, f43 = 43, f44 = 44;
    JSON_FIELDS(f00, f01, f02, f03, f04, f05, f06, f07, f08, f09, f10, f11, f12, f13, f14, f15, f16, f17, f18,
                f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37,
                f38, f39, f40, f41, f42, f43, f44)
};

// Wraps a list so that one document can carry many floats.
struct FloatList {
    std::vector<float> values;
    JSON_FIELDS(values)
};

// Records every warning and keeps stderr quiet while a test feeds in bad data on purpose.
class LogCapture {
public:
    // The hook is given this object's address, so the capture must stay where it was built until
    // its destructor unhooks it.
    LogCapture() {
        Log::SetHook(&Hook, this);
        Log::SetStderrEnabled(false);
    }
    // Puts back no hook and stderr on, not whatever was set before. Captures therefore must not
    // nest: the end of an inner one would stop an outer one from recording.
    ~LogCapture() {
        Log::SetHook(nullptr, nullptr);
        Log::SetStderrEnabled(true);
    }
    std::vector<std::string> warnings;

private:
    static void Hook(LogLevel level, std::string_view message, void* self) {
        // The self pointer is the one given to SetHook. The comparison relies on more severe
        // levels having higher values, and the text is copied into a string because a view does
        // not keep its characters alive.
        if (level >= LogLevel::Warning) static_cast<LogCapture*>(self)->warnings.emplace_back(message);
    }
};

// The values are picked to be awkward: 0.1f and 12.99f have no exact binary form, the name
// contains quotes that need escaping, and the second rack has an empty list. The members differ
// from their defaults, so a reset is visible.
DataBox SampleBox() {
    DataBox box;
    box.type = GoodsType::Cage;
    box.count = 3;
    box.pos = {1.5f, -2.0f, 0.1f};
    box.racks = {{1, 300.0f, {GoodsType::Food, GoodsType::Toy}}, {2, 0.25f, {}}};
    box.open = true;
    box.name = "Hamster \"Deluxe\"";
    box.price = 12.99f;
    // The name never reaches the text, which holds just an instanceID for the icon. That makes it
    // a marker: if reading touched the icon, this string would be lost.
    box.icon.name = "icons/cage";
    return box;
}

TEST(JsonRecord, PrettyTextHasDeclarationOrderAndFourSpaceIndent) {
    // The raw string opens directly with the brace, since a line break before it would count in
    // the comparison. It also pins that an empty list stays on one line and that whole floats keep
    // their ".0".
    const char* expected = R"({
    "type": 7,
    "count": 3,
    "pos": {
        "x": 1.5,
        "y": -2.0,
        "z": 0.1
    },
    "racks": [
        {
            "slot": 1,
            "fill": 300.0,
            "goods": [
                1,
                2
            ]
        },
        {
            "slot": 2,
            "fill": 0.25,
            "goods": []
        }
    ],
    "open": true,
    "name": "Hamster \"Deluxe\"",
    "price": 12.99,
    "icon": {
        "instanceID": 0
    }
})";
    EXPECT_EQ(JsonUtility::ToJson(SampleBox()), expected);
}

TEST(JsonRecord, CompactTextOnOneLine) {
    DataRack rack{4, 0.5f, {GoodsType::Cage}};
    // Passing false selects the form without spaces or line breaks; the default is the indented
    // one.
    EXPECT_EQ(JsonUtility::ToJson(rack, false), R"({"slot":4,"fill":0.5,"goods":[7]})");
}

TEST(JsonRecord, EveryMemberKindRoundTrips) {
    Everything e;
    e.s = -32768;
    e.l = -1234567890123L;
    // The lowest int64 and the highest uint64 fail if integers pass through a double, which is
    // exact only up to 2^53, or if both share one signed type.
    e.i64 = std::numeric_limits<std::int64_t>::min();
    e.u32 = 4000000000u;
    e.u64 = std::numeric_limits<std::uint64_t>::max();
    e.grade = Grade::High;
    // The sum is 0.30000000000000004 as a double, so it survives only if all 17 significant digits
    // are written.
    e.d = 0.1 + 0.2;
    e.f = 1.0f / 3.0f;
    e.v2 = {-0.0f, 7.25f};
    e.q = glm::quat(0.5f, -0.5f, 0.25f, 0.125f);
    e.grid = {{1, 2}, {}, {-3}};
    // Covers an empty string, a control character that must be escaped, and text outside ASCII.
    e.tags = {"", "a\nb", "ünï"};
    e.flags = {true, false, true};
    e.weights = {1e-45f, FLT_MAX, -3.5f};
    e.rack = {9, 0.75f, {GoodsType::Toy}};
    e.boxes = {SampleBox(), DataBox{}};
    e.boxes[0].icon = {}; // asset references do not come back from text

    std::string text = JsonUtility::ToJson(e);
    auto back = JsonUtility::FromJson<Everything>(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, e) << text;
    // Negative and positive zero compare equal, so the record comparison above cannot notice a
    // lost minus sign.
    EXPECT_TRUE(std::signbit(back->v2.x));
    // Writing the record again must give the same text, so repeated saves do not drift.
    EXPECT_EQ(JsonUtility::ToJson(*back), text);
}

TEST(JsonRecord, AbsentMembersKeepTheValuesAlreadyThere) {
    DataBox box = SampleBox();
    // Unknown members are ignored; a present list replaces the old one entirely.
    ASSERT_TRUE(JsonUtility::FromJson(R"({"count": 42, "unknown": [1, 2], "racks": [{"slot": 5}],
                                          "pos": {"y": 9}})",
                                      box));
    DataBox expected = SampleBox();
    expected.count = 42;
    // The new element starts from a default DataRack, not from the old racks[0], so fill is 0 and
    // not 300.
    expected.racks = {DataRack{5, 0.0f, {}}};
    // Nested objects merge just like the root does: x stays 1.5 and z stays 0.1.
    expected.pos.y = 9.0f;
    EXPECT_EQ(box, expected);
}

TEST(JsonRecord, OptionalFormStartsFromDefaults) {
    auto box = JsonUtility::FromJson<DataBox>(R"({"name": "Toy box"})");
    ASSERT_TRUE(box.has_value());
    DataBox expected;
    expected.name = "Toy box";
    EXPECT_EQ(*box, expected);
}

TEST(JsonRecord, AssetReferencesAreNeverReadBack) {
    DataBox box = SampleBox();
    // An icon in the text is passed over, not treated as an error, so the call still succeeds.
    ASSERT_TRUE(JsonUtility::FromJson(R"({"icon": {"instanceID": 12345}})", box));
    EXPECT_EQ(box.icon.name, "icons/cage");
}

// Each text puts a wrong JSON type (or an unfit value) into one member; that member must keep
// its value, the rest of the text must still be read, and a warning must name the member.
TEST(JsonRecord, BadMemberKeepsItsValueAndIsLogged) {
    struct Case {
        const char* member;
        const char* json;
    };
    // The numbers that do not fit are 3000000000, above the int maximum of 2147483647,
    // -2147483649, one below the minimum, and 1e39 and -3.5e38, which are fine as doubles but
    // beyond the float range of about 3.4e38.
    const Case cases[] = {
        {"count", R"("5")"},           {"count", "1.5"},          {"count", "true"},
        {"count", "3000000000"},       {"count", "-2147483649"},  {"count", "1e300"},
        {"count", "null"},             {"type", "\"Cage\""},      {"type", "2.5"},
        {"open", "1"},                 {"open", "\"true\""},      {"name", "5"},
        {"name", "[\"a\"]"},           {"price", "\"12\""},       {"price", "false"},
        {"price", "1e39"},             {"price", "-3.5e38"},      {"pos", "[1, 2, 3]"},
        {"racks", "{}"},               {"racks", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " = " + c.json);
        // A new capture for each case keeps the count below to this one text.
        LogCapture log;
        // A second, valid member in the same text must still be applied.
        bool isOpen = std::string_view(c.member) == "open";
        // For count with "5" this builds {"open": false, "count": "5"}. When open is itself the
        // bad member, count takes over as the valid companion, so the same key is never given
        // twice.
        std::string text = std::string("{") + (isOpen ? R"("count": 99)" : R"("open": false)") + ", \"" + c.member +
                           "\": " + c.json + "}";
        DataBox box = SampleBox();
        ASSERT_TRUE(JsonUtility::FromJson(text, box));
        DataBox expected = SampleBox();
        if (isOpen)
            expected.count = 99;
        else
            expected.open = false;
        EXPECT_EQ(box, expected);
        ASSERT_EQ(log.warnings.size(), 1u);
        EXPECT_NE(log.warnings[0].find(std::string("'") + c.member + "'"), std::string::npos) << log.warnings[0];
    }
}

TEST(JsonRecord, IntegerLimitsOfTheFieldAreAccepted) {
    LogCapture log;
    auto v = JsonUtility::FromJson<Limits>(
        R"({"i": -2147483648, "u8": 255, "grade": 200, "u64": 18446744073709551615})");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->i, std::numeric_limits<int>::min());
    EXPECT_EQ(v->u8, 255);
    EXPECT_EQ(v->grade, Grade::High);
    EXPECT_EQ(v->u64, std::numeric_limits<std::uint64_t>::max());
    // A whole number written as 3.0 (a hand-edited save) is still that number.
    ASSERT_TRUE(JsonUtility::FromJson(R"({"i": 3.0})", *v));
    EXPECT_EQ(v->i, 3);
    EXPECT_TRUE(log.warnings.empty());

    // Each value lies just outside its field's range: 2147483648 for int, 256 and -1 for the
    // byte-sized fields, -1 for the unsigned one. The fields keep what the earlier reads left, so
    // i stays 3. The capture spans the whole test and was empty until here, hence four warnings.
    ASSERT_TRUE(JsonUtility::FromJson(R"({"i": 2147483648, "u8": 256, "grade": -1, "u64": -1})", *v));
    EXPECT_EQ(v->i, 3);
    EXPECT_EQ(v->u8, 255);
    EXPECT_EQ(v->grade, Grade::High);
    EXPECT_EQ(v->u64, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(log.warnings.size(), 4u);
}

TEST(JsonRecord, UnreadableListElementStaysDefaultAndPathIsLogged) {
    LogCapture log;
    auto box = JsonUtility::FromJson<DataBox>(R"({"racks": [{"slot": 1}, 5, {"slot": 3, "goods": [1, "x"]}]})");
    ASSERT_TRUE(box.has_value());
    // Bad elements keep their place, so later indices still match the text: the 5 becomes a
    // default rack at index 1, and "x" becomes Null at goods[1].
    std::vector<DataRack> expected = {{1, 0, {}}, {}, {3, 0, {GoodsType::Food, GoodsType::Null}}};
    EXPECT_EQ(box->racks, expected);
    ASSERT_EQ(log.warnings.size(), 2u);
    EXPECT_NE(log.warnings[0].find("'racks[1]'"), std::string::npos) << log.warnings[0];
    EXPECT_NE(log.warnings[1].find("'racks[2].goods[1]'"), std::string::npos) << log.warnings[1];
}

TEST(JsonRecord, BadTextLeavesTheRecordUntouched) {
    // Three sorts of failure: text that is not valid JSON, valid JSON whose root is not an object,
    // and bytes that are not UTF-8. In {"count": 1} trailing, a good value comes before the error,
    // so nothing may be applied until the whole text has parsed.
    const char* texts[] = {
        "",
        "   ",
        "{",
        R"({"count": })",
        R"({"count": 1} trailing)",
        R"({"count": NaN})",
        R"({"count": 1,})",
        "[1, 2]",
        "42",
        R"("text")",
        "null",
        "{\"name\": \"\xff\xfe\"}", // not UTF-8
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        LogCapture log;
        DataBox box = SampleBox();
        EXPECT_FALSE(JsonUtility::FromJson(text, box));
        EXPECT_EQ(box, SampleBox());
        EXPECT_FALSE(JsonUtility::FromJson<DataBox>(text).has_value());
        // One warning from each of the two FromJson calls above.
        EXPECT_EQ(log.warnings.size(), 2u);
    }
}

TEST(JsonRecord, NonFiniteFloatsAreWrittenAsZeroWithAWarning) {
    LogCapture log;
    DataBox box;
    box.price = std::numeric_limits<float>::quiet_NaN();
    box.pos.z = -std::numeric_limits<float>::infinity();
    std::string text = JsonUtility::ToJson(box, false);
    EXPECT_NE(text.find(R"("price":0.0)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("z":0.0)"), std::string::npos) << text;
    // Warnings come in the order the members are written, and pos is listed before price.
    ASSERT_EQ(log.warnings.size(), 2u);
    EXPECT_NE(log.warnings[0].find("'pos.z'"), std::string::npos) << log.warnings[0];
    EXPECT_NE(log.warnings[1].find("'price'"), std::string::npos) << log.warnings[1];
}

TEST(JsonRecord, InvalidUtf8InAStringStillSaves) {
    DataBox box;
    box.name = "bad \xff name";
    std::string text = JsonUtility::ToJson(box);
    auto back = JsonUtility::FromJson<DataBox>(text);
    ASSERT_TRUE(back.has_value()) << text;
    // 0xFF can never occur in UTF-8, so it is replaced by the three bytes of the replacement
    // character. The save succeeds, but the original byte is gone for good.
    EXPECT_EQ(back->name, "bad \xEF\xBF\xBD name"); // U+FFFD
}

TEST(JsonRecord, FloatsAreWrittenAsTheirShortestText) {
    struct Case {
        float value;
        const char* text;
    };
    // A whole value keeps ".0" so that it still reads as a float, negative zero keeps its sign,
    // and a third needs eight digits, 0.33333334, to be told apart from its neighbours.
    const Case cases[] = {
        {0.1f, "0.1"},       {300.0f, "300.0"},          {12.99f, "12.99"},
        {-0.0f, "-0.0"},     {1.0f / 3.0f, "0.33333334"}, {16777216.0f, "16777216.0"},
        {1e-45f, "1e-45"},   {FLT_MAX, "3.4028235e+38"}, {FLT_MIN, "1.1754944e-38"},
        // Its shortest text, 7.038531e-26, would read back as the next float up: exact value instead.
        {std::bit_cast<float>(0x15ae43fdu), "7.038530691851209e-26"},
    };
    for (const Case& c : cases) {
        FloatList list{{c.value}};
        EXPECT_EQ(JsonUtility::ToJson(list, false), std::string(R"({"values":[)") + c.text + "]}");
    }
}

// Advances the caller's state by a fixed odd step and mixes the result, with unsigned overflow
// wrapping as intended. The same starting state gives the same sequence, so a failing float can be
// reproduced on the next run.
std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Every finite float must come back bit for bit through the saved text.
TEST(JsonRecord, FloatsRoundTripExactly) {
    // Values next to the points where the format changes: both zeros, the smallest normal and
    // denormal numbers, the largest finite ones and the neighbours of 1. The literal 16777217.0f
    // is not representable and rounds to 16777216.
    std::vector<float> edges = {0.0f, -0.0f, FLT_MIN, -FLT_MIN, FLT_MAX, -FLT_MAX,
                                std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                                std::nextafter(FLT_MIN, 0.0f), std::nextafter(FLT_MAX, 0.0f), 1.0f,
                                std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f), 16777217.0f, 0.1f, 1e10f,
                                // The only two floats whose shortest text reads back through a double
                                // as their neighbour (found by checking all 2^32 patterns).
                                std::bit_cast<float>(0x15ae43fdu), std::bit_cast<float>(0x95ae43fdu)};
    // Bit patterns 1 to 4095 have a zero exponent, so they are the smallest positive denormals,
    // starting near 1.4e-45.
    for (std::uint32_t bits = 1; bits < 4096; ++bits) edges.push_back(std::bit_cast<float>(bits)); // denormals

    // A minimum, not an exact count: whole chunks of 65536 are checked until it is reached, which
    // takes 62 rounds. Chunks keep each document to a moderate size.
    constexpr std::size_t kPatterns = 4'000'000;
    constexpr std::size_t kChunk = 1 << 16;
    std::uint64_t state = 20240601;
    std::size_t checked = 0;
    std::vector<float> chunk = edges;
    while (checked < kPatterns) {
        while (chunk.size() < kChunk) {
            auto bits = static_cast<std::uint32_t>(SplitMix64(state) >> 32);
            float f = std::bit_cast<float>(bits);
            // About one pattern in 256 is an infinity or NaN. Those are written as 0.0 and could
            // not come back, so they are drawn again.
            if (std::isfinite(f)) chunk.push_back(f);
        }
        auto back = JsonUtility::FromJson<FloatList>(JsonUtility::ToJson(FloatList{chunk}, false));
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(back->values.size(), chunk.size());
        // Compares bits because == would accept 0.0 in place of -0.0.
        for (std::size_t i = 0; i < chunk.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(back->values[i]), std::bit_cast<std::uint32_t>(chunk[i]))
                << "float " << chunk[i];
        checked += chunk.size();
        // The edge values go only into the first chunk; later ones are filled from the generator
        // alone.
        chunk.clear();
    }
}

TEST(JsonRecord, WideRecordsKeepEveryMemberInOrder) {
    std::string expected = "{";
    for (int i = 0; i < 45; ++i) {
        char member[24];
        // Gives "f00":0 for the first member and ,"f07":7 for the eighth, with the comma before
        // every member but the first.
        std::snprintf(member, sizeof member, "%s\"f%02d\":%d", i ? "," : "", i, i);
        expected += member;
    }
    expected += "}";
    EXPECT_EQ(JsonUtility::ToJson(Wide{}, false), expected);

    // The last and first members come in reverse order, showing that keys are matched by name. f43
    // is absent and keeps its default.
    auto back = JsonUtility::FromJson<Wide>(R"({"f44": -1, "f00": -2})");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->f44, -1);
    EXPECT_EQ(back->f00, -2);
    EXPECT_EQ(back->f43, 43);
}

// A stored list as the game keeps them: a counter and a list of records under the root.
struct StoredBoxes {
    int sum = 0;
    std::vector<DataBox> boxes;
    JSON_FIELDS(sum, boxes)
};

std::string BoxText(const DataBox& box) { return JsonUtility::ToJson(box, false); }

// "racks[1].goods[0]" -> /racks/1/goods/0
nlohmann::ordered_json::json_pointer Pointer(std::string_view member) {
    // A dot or an opening bracket starts a new step and a closing bracket is dropped. Names
    // containing / or ~ would need escaping in a JSON pointer, so this suits plain member names
    // only.
    std::string pointer = "/";
    for (char ch : member)
        if (ch == '.' || ch == '[') pointer += '/';
        else if (ch != ']') pointer += ch;
    return nlohmann::ordered_json::json_pointer(pointer);
}

// Read strictly, a record with one member it cannot use is left out whole, wherever inside it
// that member sits; its neighbours are read, and the log names the member and the record.
TEST(JsonRecordStrict, ARecordWithABadMemberAnywhereIsLeftOutWhole) {
    struct Case {
        const char* member; // path inside the record
        const char* json;   // replaces the member's value
    };
    // The paths go from a direct member down to an entry of a list inside a list, since a fault at
    // any depth must cost the whole box and not just the inner element.
    const Case cases[] = {
        {"count", R"("5")"},     {"count", "1.5"},          {"count", "true"},       {"count", "3000000000"},
        {"count", "null"},       {"type", "\"Cage\""},      {"open", "1"},           {"name", "5"},
        {"price", "\"12\""},     {"price", "1e39"},         {"pos", "[1, 2, 3]"},    {"pos.y", "\"1\""},
        {"racks", "{}"},         {"racks[0]", "7"},         {"racks[0].slot", "\"1\""},
        {"racks[1].goods[0]", "\"x\""},
    };
    DataBox good = SampleBox();
    good.icon = {}; // never read back
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " = " + c.json);
        // The ordered type keeps the members in the order they were written, so the damaged record
        // differs from the good one just at the chosen path.
        nlohmann::ordered_json bad = nlohmann::ordered_json::parse(BoxText(good));
        // Replaces the value at the path. For racks[1].goods[0] the sample list is empty, and
        // indexing past the end of an array grows it, so "x" becomes its first entry.
        bad[Pointer(c.member)] = nlohmann::ordered_json::parse(c.json);
        // The bad record sits between two good ones, so reading must carry on after it. The log
        // names it boxes[1], its index in the text, while in the result that index holds the third
        // record.
        std::string text = "{\"sum\": 3, \"boxes\": [" + BoxText(good) + ", " + bad.dump() + ", " + BoxText(good) + "]}";

        LogCapture log;
        // Starts at a value no case expects, so a call that never sets the count fails the check.
        std::size_t skipped = 99;
        auto read = JsonUtility::FromJsonStrict<StoredBoxes>(text, &skipped);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(skipped, 1u);
        EXPECT_EQ(read->sum, 3);
        ASSERT_EQ(read->boxes.size(), 2u);
        EXPECT_EQ(read->boxes[0], good);
        EXPECT_EQ(read->boxes[1], good);
        // First the member at fault, then the record dropped because of it.
        ASSERT_EQ(log.warnings.size(), 2u);
        EXPECT_NE(log.warnings[0].find("'boxes[1]." + std::string(c.member) + "'"), std::string::npos) << log.warnings[0];
        EXPECT_NE(log.warnings[1].find("'boxes[1]' cannot be read whole"), std::string::npos) << log.warnings[1];
    }
}

TEST(JsonRecordStrict, BadTextOrABadRootMemberReadsNothing) {
    const char* texts[] = {
        "", "{", "[1]", "null", R"({"sum": "3", "boxes": []})", R"({"sum": 1.5})", R"({"boxes": {}})",
        R"({"boxes": null})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        LogCapture log;
        std::size_t skipped = 99;
        // A bad member directly under the root belongs to no list element that could be left out,
        // so the whole read fails.
        EXPECT_FALSE(JsonUtility::FromJsonStrict<StoredBoxes>(text, &skipped).has_value());
        // The count is reset even when the read fails, replacing the 99.
        EXPECT_EQ(skipped, 0u);
        EXPECT_EQ(log.warnings.size(), 1u);
    }
}

// Older saves lack newer members, and a number written as the other kind is still that number.
TEST(JsonRecordStrict, AbsentMembersKeepDefaultsAndNumbersReadByValue) {
    LogCapture log;
    std::size_t skipped = 99;
    // 3.0 fills an int, 5 fills a float, and the unknown extra is ignored. None of these makes a
    // strict read drop the record or log anything.
    auto read = JsonUtility::FromJsonStrict<StoredBoxes>(R"({"boxes": [{"count": 3.0, "price": 5, "extra": "x"}]})",
                                                         &skipped);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(skipped, 0u);
    EXPECT_EQ(read->sum, 0);
    DataBox expected;
    expected.count = 3;
    expected.price = 5.0f;
    ASSERT_EQ(read->boxes.size(), 1u);
    EXPECT_EQ(read->boxes[0], expected);
    EXPECT_TRUE(log.warnings.empty());
}

// A list of a hundred thousand bad records is skipped with a few lines, not one each.
TEST(JsonRecordStrict, AFloodOfBadRecordsIsLoggedInAFewLines) {
    std::string text = R"({"boxes": [)";
    for (int i = 0; i < 100000; ++i) text += i ? ",1" : "1";
    text += "]}";
    LogCapture log;
    std::size_t skipped = 0;
    auto read = JsonUtility::FromJsonStrict<StoredBoxes>(text, &skipped);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->boxes.empty());
    EXPECT_EQ(skipped, 100000u);
    // The number of lines is capped whatever the size of the list, and the last line carries the
    // full total, so nothing is hidden from the log.
    EXPECT_LE(log.warnings.size(), 10u);
    EXPECT_NE(log.warnings.back().find("100000 element(s) left out"), std::string::npos) << log.warnings.back();
}

} // namespace

namespace {
struct SharedInner {
    int n = 0;
    JSON_FIELDS(n)
};
struct SharedOuter {
    std::shared_ptr<SharedInner> one;
    std::vector<std::shared_ptr<SharedInner>> many;
    JSON_FIELDS(one, many)
};
} // namespace

// Shared members look like plain ones in the text, and reading never writes through a pointer
// that someone else still holds.
TEST(JsonRecordShared, ReadsIntoFreshObjectsAndWritesNullAsDefault) {
    SharedOuter out;
    out.many = {std::make_shared<SharedInner>(SharedInner{4}), nullptr};
    std::string text = engine::JsonUtility::ToJson(out, false);
    // Null pointers, both the member and the list entry, are written as a default object. The text
    // cannot tell the two apart, so a null does not survive a save.
    EXPECT_EQ(text, R"({"one":{"n":0},"many":[{"n":4},{"n":0}]})");

    // A second owner of the object that in.one points to. If the reader filled that object in
    // place, held would show 9 instead of 7.
    auto held = std::make_shared<SharedInner>(SharedInner{7});
    SharedOuter in;
    in.one = held;
    ASSERT_TRUE(engine::JsonUtility::FromJson(R"({"one":{"n":9},"many":[{"n":1}]})", in));
    EXPECT_EQ(held->n, 7);
    ASSERT_TRUE(in.one);
    EXPECT_EQ(in.one->n, 9);
    ASSERT_EQ(in.many.size(), 1u);
    EXPECT_EQ(in.many[0]->n, 1);
}
