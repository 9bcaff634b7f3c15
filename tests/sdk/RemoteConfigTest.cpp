// The remote-configuration stand-in: where its "server" values come from, its fetch outcomes and
// its typed reads.
#include "SdkTestSupport.h"

#include "engine/DataPaths.h"
#include "sdk/RemoteConfig.h"

#include <cmath>
#include <fstream>

using sdk::RemoteConfig;

namespace {

// Fixture whose helpers write the server file and drive one fetch and one activation by frames.
// RemoteConfig is used through static calls, so what one test sets would reach the next; it is
// reset before and after each test.
class RemoteConfigSdk : public sdk_test::SdkTest {
protected:
    // The base class is built first, so the harness already exists when this reset runs, and it is
    // still there for the reset in the destructor.
    RemoteConfigSdk() { RemoteConfig::Reset(); }
    ~RemoteConfigSdk() override { RemoteConfig::Reset(); }

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // fetch looks for it. Opening it truncates, so each call replaces the earlier file.
    void Server(const std::string& text) {
        std::ofstream(engine::DataPaths::File(RemoteConfig::kDefaultFileName)) << text;
    }
    // Fetch, then activate; returns the fetch status.
    sdk::LastFetchStatus FetchAndActivate() {
        // Both callbacks write to these locals, so both have to run before the function returns;
        // the checks after each frame confirm it.
        bool fetched = false, activated = false;
        RemoteConfig::FetchAsync(0, [&] { fetched = true; });
        EXPECT_FALSE(fetched); // never inside the call
        Frames(1);
        EXPECT_TRUE(fetched);
        // Read before activating, so the result describes the fetch alone. Activation follows even
        // a failed fetch, which lets callers check that a failure leaves the active values as they
        // were.
        const auto status = RemoteConfig::Info().lastFetchStatus;
        // The bool is ignored because some callers expect an activation that changes nothing; only
        // the arrival of the callback counts here.
        RemoteConfig::ActivateAsync([&](bool) { activated = true; });
        Frames(1);
        EXPECT_TRUE(activated);
        return status;
    }
};

// A server file {"level": <level>, "deep": ...} whose arrays and objects, the top-level one
// included, nest `levels` deep (alternating arrays and objects).
std::string Nested(int levels, int level) {
    // Nested(3, 5) gives {"level": 5, "deep": [{"k": 0}]}: the object, an array and an inner
    // object. Closers are collected in opening order and written out reversed.
    std::string open = "{\"level\": " + std::to_string(level) + ", \"deep\": ", close = "}";
    // Starts at 1 because the top-level object is already the first level.
    for (int i = 1; i < levels; ++i) {
        open += i % 2 ? "[" : "{\"k\": ";
        close += i % 2 ? ']' : '}';
    }
    return open + "0" + std::string(close.rbegin(), close.rend());
}

} // namespace

TEST_F(RemoteConfigSdk, ReadsFallBackToTheDefaultsUntilActivatedValuesExist) {
    bool done = false;
    RemoteConfig::SetDefaultsAsync({{"flag", true}, {"level", std::int64_t(3)}, {"delay", 2.5}}, [&] { done = true; });
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(RemoteConfig::GetBool("flag"), true);
    EXPECT_EQ(RemoteConfig::GetLong("level"), 3);
    EXPECT_EQ(RemoteConfig::GetDouble("delay"), 2.5);
    EXPECT_EQ(RemoteConfig::Source("level"), sdk::ValueSource::DefaultValue);
    EXPECT_EQ(RemoteConfig::GetLong("nothing"), std::nullopt);
    EXPECT_EQ(RemoteConfig::Source("nothing"), sdk::ValueSource::StaticValue);

    // The file leaves out "flag", so the last check of this test can show that activated values
    // cover the defaults key by key and do not replace the whole set.
    Server(R"({"level": 7})");
    bool fetched = false;
    RemoteConfig::FetchAsync(0, [&] { fetched = true; });
    Frames(1);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(RemoteConfig::Info().lastFetchStatus, sdk::LastFetchStatus::Success);
    EXPECT_EQ(RemoteConfig::GetLong("level"), 3); // fetched, not yet active
    bool changed = false;
    RemoteConfig::ActivateAsync([&](bool c) { changed = c; });
    Frames(1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(RemoteConfig::GetLong("level"), 7);
    EXPECT_EQ(RemoteConfig::Source("level"), sdk::ValueSource::RemoteValue);
    EXPECT_EQ(RemoteConfig::GetBool("flag"), true);
}

TEST_F(RemoteConfigSdk, NoFileABrokenFileOrANonObjectIsAFailedFetch) {
    // The data directory is fresh and nothing has been written yet, so this is the missing-file
    // case.
    EXPECT_EQ(FetchAndActivate(), sdk::LastFetchStatus::Failure);
    EXPECT_TRUE(Logged("no server file"));
    // "[1, 2]" is valid JSON, so parsing alone is not enough: the top level has to be an object.
    for (const char* bad : {"{\"a\": ", "[1, 2]", "", "nan"}) {
        // All rounds fail on the same lines, so the trace adds the text that was being tried.
        SCOPED_TRACE(bad);
        Server(bad);
        EXPECT_EQ(FetchAndActivate(), sdk::LastFetchStatus::Failure);
        EXPECT_EQ(RemoteConfig::Info().lastFetchFailureReason, sdk::FetchFailureReason::Error);
    }
}

TEST_F(RemoteConfigSdk, AFileNestedPastTheBoundIsAFailedFetchAndEarlierValuesStay) {
    constexpr int kBound = RemoteConfig::kMaxNestingDepth;
    RemoteConfig::SetDefaultsAsync({{"level", std::int64_t(3)}}, nullptr);
    Frames(1);
    // Far too deep: copying it after the parse would overflow the stack.
    Server(Nested(100'000, 5));
    // The file has a readable "level" of 5 at its top, so still reading 3 below shows that a
    // rejected file yields no values at all, not even the shallow ones.
    EXPECT_EQ(FetchAndActivate(), sdk::LastFetchStatus::Failure);
    // The number is written out here while the files are built from kBound, so a changed bound
    // needs this text changed too.
    EXPECT_TRUE(Logged("nests deeper than 64 levels"));
    EXPECT_EQ(RemoteConfig::GetLong("level"), 3);
    EXPECT_EQ(RemoteConfig::Source("level"), sdk::ValueSource::DefaultValue);

    // At the bound it loads; one level more and the last fetched values stay active.
    Server(Nested(kBound, 7));
    ASSERT_EQ(FetchAndActivate(), sdk::LastFetchStatus::Success);
    EXPECT_EQ(RemoteConfig::GetLong("level"), 7);
    // Each file carries its own level (5, 7 and 8), so the value read tells which file is active.
    Server(Nested(kBound + 1, 8));
    EXPECT_EQ(FetchAndActivate(), sdk::LastFetchStatus::Failure);
    EXPECT_EQ(RemoteConfig::GetLong("level"), 7);
    EXPECT_EQ(RemoteConfig::Source("level"), sdk::ValueSource::RemoteValue);
}

TEST_F(RemoteConfigSdk, ValuesAreHandedOverAsSentAndOnlyUnconvertibleOnesAreMissing) {
    Server(R"({"b1": true, "b2": "False", "b3": 1, "b4": "yes", "b5": 2,
               "l1": 42, "l2": "-7", "l3": 4.0, "l4": 4.5, "l5": "x", "l6": 18446744073709551615, "l7": "+12",
               "d1": 0.5, "d2": "nan", "d3": "-inf", "d4": "1e999", "d5": " 3.25 ", "d6": "3.25s", "d7": false,
               "n": null})");
    ASSERT_EQ(FetchAndActivate(), sdk::LastFetchStatus::Success);
    // A bool may arrive as a JSON bool, as the text "False" or as the number 1. The number 2 and
    // the word "yes" are missing values, not false.
    EXPECT_EQ(RemoteConfig::GetBool("b1"), true);
    EXPECT_EQ(RemoteConfig::GetBool("b2"), false);
    EXPECT_EQ(RemoteConfig::GetBool("b3"), true);
    EXPECT_EQ(RemoteConfig::GetBool("b4"), std::nullopt);
    EXPECT_EQ(RemoteConfig::GetBool("b5"), std::nullopt);
    // Text with a sign converts, and so does 4.0, as no fraction is lost. 4.5 would lose one, and
    // 18446744073709551615 is above the signed 64-bit maximum of 9223372036854775807, so both are
    // missing instead of rounded or wrapped.
    EXPECT_EQ(RemoteConfig::GetLong("l1"), 42);
    EXPECT_EQ(RemoteConfig::GetLong("l2"), -7);
    EXPECT_EQ(RemoteConfig::GetLong("l3"), 4);
    EXPECT_EQ(RemoteConfig::GetLong("l4"), std::nullopt);
    EXPECT_EQ(RemoteConfig::GetLong("l5"), std::nullopt);
    EXPECT_EQ(RemoteConfig::GetLong("l6"), std::nullopt);
    EXPECT_EQ(RemoteConfig::GetLong("l7"), 12);
    EXPECT_EQ(RemoteConfig::GetDouble("d1"), 0.5);
    // NaN compares unequal even to itself, hence isnan; value_or(0) makes a missing value fail the
    // check.
    EXPECT_TRUE(std::isnan(RemoteConfig::GetDouble("d2").value_or(0)));
    EXPECT_EQ(RemoteConfig::GetDouble("d3"), -INFINITY);
    // 1e999 is past the largest double, about 1.8e308, and is expected as infinity, not as
    // missing.
    EXPECT_EQ(RemoteConfig::GetDouble("d4"), INFINITY);
    EXPECT_EQ(RemoteConfig::GetDouble("d5"), 3.25);
    EXPECT_EQ(RemoteConfig::GetDouble("d6"), std::nullopt);
    EXPECT_EQ(RemoteConfig::GetDouble("d7"), std::nullopt);
    // The type asked for decides the conversion: "l1" was read as a long above and serves as a
    // double here.
    EXPECT_EQ(RemoteConfig::GetDouble("l1"), 42.0);
    // A null from the server counts as no value.
    EXPECT_EQ(RemoteConfig::Source("n"), sdk::ValueSource::StaticValue);
}

TEST_F(RemoteConfigSdk, ScriptedOutcomesAndAFailedActivation) {
    Server(R"({"k": 1})");
    // The file is valid and in place, so this failure comes from the script alone.
    RemoteConfig::ScriptFetch(sdk::FetchScript::Throttle);
    EXPECT_EQ(FetchAndActivate(), sdk::LastFetchStatus::Failure);
    EXPECT_EQ(RemoteConfig::Info().lastFetchFailureReason, sdk::FetchFailureReason::Throttled);
    // The fetch callback still arrives after a frame, as the helper checks; only the status stays
    // Pending, and nothing becomes readable.
    RemoteConfig::ScriptFetch(sdk::FetchScript::StayPending);
    EXPECT_EQ(FetchAndActivate(), sdk::LastFetchStatus::Pending);
    EXPECT_EQ(RemoteConfig::GetLong("k"), std::nullopt);

    RemoteConfig::ScriptFetch(sdk::FetchScript::FromSource);
    RemoteConfig::ScriptActivateFailure(true);
    // The fetch works and the activation does not, so "k" stays missing although its value has
    // been fetched.
    EXPECT_EQ(FetchAndActivate(), sdk::LastFetchStatus::Success);
    EXPECT_EQ(RemoteConfig::GetLong("k"), std::nullopt);
    RemoteConfig::ScriptActivateFailure(false);
    EXPECT_EQ(FetchAndActivate(), sdk::LastFetchStatus::Success);
    EXPECT_EQ(RemoteConfig::GetLong("k"), 1);
}

TEST_F(RemoteConfigSdk, AGivenSourceFileWinsOverTheDataDirectory) {
    Server(R"({"k": 1})");
    // Both files exist with different values for "k", so reading 2 shows which one was used.
    const auto other = harness.dataDir() / "server.json";
    std::ofstream(other) << R"({"k": 2})";
    RemoteConfig::SetSourceFile(other);
    FetchAndActivate();
    EXPECT_EQ(RemoteConfig::GetLong("k"), 2);
    // An empty argument drops the given file and brings back the default path.
    RemoteConfig::SetSourceFile({});
    EXPECT_EQ(RemoteConfig::SourceFile(), engine::DataPaths::File(RemoteConfig::kDefaultFileName));
}
