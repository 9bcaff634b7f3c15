// A long list's text rebuilt from kept element texts must be the very text JsonUtility writes,
// whatever changed, and must write only the elements that changed.
#include "engine/JsonListText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::AssetRef;
using engine::JsonListText;
using engine::JsonUtility;

// Cage is 3 rather than 1, so its value differs from its position in the list.
enum class Kind { Dry = 0, Cage = 3 };

struct Price {
    std::string name;
    float current = 0;
    AssetRef icon;
    JSON_FIELDS(name, current, icon)
};

// A slot may have no price, and several slots may point at the same one, so one edit to a price
// can change the text of many fixtures.
struct Slot {
    int count = 0;
    Kind kind = Kind::Dry;
    std::shared_ptr<Price> price; // shared between slots, as catalogue entries are
    JSON_FIELDS(count, kind, price)
};

struct Fixture {
    int index = 0;
    glm::vec3 pos{0.0f};
    bool open = false;
    std::vector<std::shared_ptr<Slot>> slots;
    std::vector<int> marks;
    JSON_FIELDS(index, pos, open, slots, marks)
};

// The note comes before the list in JSON_FIELDS, so a note that contains the list's key puts a
// false match ahead of the real one.
struct Floor {
    int lastIndex = 0;
    std::string note;
    std::vector<std::shared_ptr<Fixture>> fixtures;
    JSON_FIELDS(lastIndex, note, fixtures)
};

// Index 2 gives x 3.0, z about 0.2, slot counts 0, 1, 2 and marks {2, 4}. Only the middle slot
// takes the price; the other two stay null, as does the middle one when price is null.
std::shared_ptr<Fixture> MakeFixture(int index, const std::shared_ptr<Price>& price) {
    auto f = std::make_shared<Fixture>();
    f->index = index;
    f->pos = {float(index) * 1.5f, -0.15f, 0.1f * float(index)};
    for (int i = 0; i < 3; ++i) {
        auto s = std::make_shared<Slot>();
        s->count = i;
        s->price = i == 1 ? price : nullptr;
        f->slots.push_back(s);
    }
    f->marks = {index, 2 * index};
    return f;
}

TEST(JsonListText, EveryChangeGivesTheTextJsonUtilityWrites) {
    auto price = std::make_shared<Price>();
    price->name = "Kibble";
    price->current = 2.5f;
    Floor floor;
    for (int i = 1; i <= 6; ++i) floor.fixtures.push_back(MakeFixture(i, price));
    floor.lastIndex = 6;

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes pile up on one floor, so their order matters: the indices used by a case rely on
    // what earlier ones left. Six fixtures become five after the removal, six with the null one
    // and seven with the copy, before the list is emptied.
    const std::vector<Case> cases = {
        {"first build", [] {}},
        {"nothing changed", [] {}},
        {"a count in one slot", [&] { floor.fixtures[2]->slots[0]->count = 9; }},
        {"a float by one bit", [&] { floor.fixtures[0]->pos.y = std::nextafter(floor.fixtures[0]->pos.y, 1.0f); }},
        {"the shared price, seen through every fixture", [&] { price->current = 3.0f; }},
        {"a bool", [&] { floor.fixtures[5]->open = true; }},
        {"an enum", [&] { floor.fixtures[1]->slots[2]->kind = Kind::Cage; }},
        {"a slot made null", [&] { floor.fixtures[1]->slots[1] = nullptr; }},
        {"an inner list grows", [&] { floor.fixtures[4]->marks.push_back(7); }},
        {"an inner list empties", [&] { floor.fixtures[3]->marks.clear(); }},
        {"a name with quotes, a line break and the list's own key",
         [&] { price->name = "say \"fixtures\": [] \n and \xc3\xa9"; }},
        {"a note outside the list", [&] { floor.note = "\"fixtures\": []"; }},
        {"two swap places", [&] { std::swap(floor.fixtures[0], floor.fixtures[4]); }},
        {"one removed", [&] { floor.fixtures.erase(floor.fixtures.begin() + 2); }},
        {"a null one", [&] { floor.fixtures.push_back(nullptr); }},
        {"two alike", [&] { floor.fixtures.push_back(std::make_shared<Fixture>(*floor.fixtures[0])); }},
        {"an invalid UTF-8 byte", [&] { floor.fixtures[0]->slots[0]->price = std::make_shared<Price>(Price{"\xff", 1, {}}); }},
        {"all gone", [&] { floor.fixtures.clear(); }},
        {"back again", [&] { floor.fixtures.push_back(MakeFixture(10, price)); }},
    };
    // One builder serves all cases, so each build starts from the element texts kept by the one
    // before. A fresh builder per case would never reuse anything.
    JsonListText<Fixture> text;
    for (const Case& c : cases) {
        c.change();
        // ToJson writes the whole floor anew each time and so serves as the reference for the
        // rebuilt text.
        EXPECT_EQ(text.Build(floor, &Floor::fixtures, "fixtures"), JsonUtility::ToJson(floor, true)) << c.what;
    }
}

// elementsWritten is a running total over the builder's life, not a count per build: 40, then 40 +
// 1 = 41, then 41 + 10 = 51, and still 51 when nothing changed.
TEST(JsonListText, OnlyChangedElementsAreWrittenAgain) {
    auto price = std::make_shared<Price>();
    Floor floor;
    for (int i = 1; i <= 40; ++i) floor.fixtures.push_back(MakeFixture(i, i <= 10 ? price : nullptr));
    JsonListText<Fixture> text;
    text.Build(floor, &Floor::fixtures, "fixtures");
    EXPECT_EQ(text.elementsWritten(), 40u);

    floor.fixtures[17]->slots[2]->count += 1;
    text.Build(floor, &Floor::fixtures, "fixtures");
    EXPECT_EQ(text.elementsWritten(), 41u);

    // No fixture is touched here, only the object that fixtures 1 to 10 point at, so a change has
    // to be noticed through the pointer.
    price->current = 4.0f; // the ten that hold it
    text.Build(floor, &Floor::fixtures, "fixtures");
    EXPECT_EQ(text.elementsWritten(), 51u);

    text.Build(floor, &Floor::fixtures, "fixtures");
    EXPECT_EQ(text.elementsWritten(), 51u);
}

TEST(JsonListText, AFieldThatIsNotTheListFallsBackToTheWholeText) {
    Floor floor;
    floor.fixtures.push_back(MakeFixture(1, nullptr));
    JsonListText<Fixture> text;
    // A key that matches no field still has to give the full text, and the same builder must then
    // work with the right key.
    EXPECT_EQ(text.Build(floor, &Floor::fixtures, "no such field"), JsonUtility::ToJson(floor, true));
    EXPECT_EQ(text.Build(floor, &Floor::fixtures, "fixtures"), JsonUtility::ToJson(floor, true));
}

} // namespace
