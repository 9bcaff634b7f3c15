// Rich text: parsing the tag subset, laying it out, and finding links under a point.
#include "engine/ui/Ui.h"

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace engine;

// The parse and layout tests start from this style. Describe leaves out what equals it, so an
// expected string names only what a tag changed.
const TextStyle kBase{Vector4(1.0f), 14.0f, false};

// "{text|attributes}" per run: the colour when not white, b, s=size when not the base, @link.
std::string Describe(const RichText& t) {
    std::string out;
    for (const auto& r : t.runs) {
        std::vector<std::string> attrs;
        if (r.style.color != Vector4(1.0f)) {
            char hex[9];
            // Colour channels run from 0 to 1, so each is scaled by 255 and rounded: 0x80 is
            // parsed to 128/255 and must print as 80 again, where cutting off the fraction could
            // give 7f. Four channels of two digits and the terminator fill the nine bytes exactly.
            std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", int(std::lround(r.style.color.r * 255)),
                          int(std::lround(r.style.color.g * 255)), int(std::lround(r.style.color.b * 255)),
                          int(std::lround(r.style.color.a * 255)));
            attrs.push_back(hex);
        }
        if (r.style.bold) attrs.push_back("b");
        if (r.style.size != kBase.size) attrs.push_back("s=" + std::to_string(int(r.style.size)));
        // A negative link means the run is in no link; otherwise it is an index into the text's
        // links.
        if (r.link >= 0) attrs.push_back(std::string("@").append(std::to_string(r.link)));
        std::string a;
        // Attributes keep the order in which they were pushed, colour, b, size, link, so an
        // expected string has to list them the same way, as in "{rb|ff0000ff,b}".
        for (auto& s : attrs) a += (a.empty() ? "" : ",") + s;
        out += "{" + r.text + (a.empty() ? "" : "|" + a) + "}";
    }
    return out;
}

// The runs are written in Describe's form, and links holds the targets in the order that the @
// numbers refer to.
struct ParseCase {
    const char* input;
    const char* runs;
    std::vector<std::string> links;
};

// Compares the parsed runs and link targets with a table. Two rows are easy to misread: tags may
// close out of order, so in "<b>x<color=#FF0000>y</b>z</color>" the z is no longer bold but still
// red; and neighbours of equal style join, so "<b><b>x</b>y</b>z" gives one bold run "xy".
TEST(UiRichText, ParsesTheSubsetAndShowsEverythingElseAsText) {
    const ParseCase cases[] = {
        {"plain", "{plain}", {}},
        {"         Free money", "{         Free money}", {}},
        {"<b>bold</b> then", "{bold|b}{ then}", {}},
        {"<color=#FF0000>r<b>rb</b></color>", "{r|ff0000ff}{rb|ff0000ff,b}", {}},
        {"<color=#00FF0080>half</color>", "{half|00ff0080}", {}},
        {"<size=30>big</size>", "{big|s=30}", {}},
        {"<link=\"https://example.org\">go</link>!", "{go|@0}{!}", {"https://example.org"}},
        {"<link=plain>go</link>", "{go|@0}", {"plain"}},
        {"<link=\"a\">1</link><link='b'>2</link>", "{1|@0}{2|@1}", {"a", "b"}},
        {"<b>x<color=#FF0000>y</b>z</color>", "{x|b}{y|ff0000ff,b}{z|ff0000ff}", {}},
        {"<b><b>x</b>y</b>z", "{xy|b}{z}", {}},
        {"<<b>x</b>", "{<}{x|b}", {}},
        // Malformed, unknown, unclosed or unopened: shown as written.
        {"<b>never closed", "{<b>never closed}", {}},
        {"closed </b> without", "{closed </b> without}", {}},
        {"<i>unknown</i>", "{<i>unknown</i>}", {}},
        {"<color=#GG0000>x</color>", "{<color=#GG0000>x</color>}", {}},
        {"<color=red>x</color>", "{<color=red>x</color>}", {}},
        {"<size=-3>x</size><size=abc>y</size>", "{<size=-3>x</size><size=abc>y</size>}", {}},
        {"<link>x</link>", "{<link>x</link>}", {}},
        {"<color=#FF0000>x</size>", "{<color=#FF0000>x</size>}", {}},
        {"a < b > c", "{a < b > c}", {}},
        {"<b", "{<b}", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        // Names the input in a failure message, since both checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.input);
        RichText t = ParseRichText(c.input, kBase);
        EXPECT_EQ(Describe(t), c.runs);
        EXPECT_EQ(t.links, c.links);
    }
    // With the third argument false the tags are not parsed at all, and even a well-formed pair
    // stays visible as text.
    EXPECT_EQ(Describe(ParseRichText("<b>x</b>", kBase, false)), "{<b>x</b>}");
}

TEST(UiRichText, NeverFailsOnNoise) {
    // A fixed seed gives the same 3000 strings on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Markup characters are mixed with the two bytes of a UTF-8 "é" and with 0xff, which never
    // occurs in valid UTF-8. Bytes are drawn one at a time, so broken sequences turn up as well.
    const std::string alphabet = "<>/=#\"' bcolrsizenk0F9a\n\xc3\xa9\xff";
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        // Lengths run from 0 to 39, so the empty string is among the inputs.
        int n = int(rng() % 40);
        for (int k = 0; k < n; ++k) s.push_back(alphabet[rng() % alphabet.size()]);
        RichText t = ParseRichText(s, kBase);
        // Parsing may take tags out but must not add text.
        EXPECT_LE(t.PlainText().size(), s.size());
        // Without a '<' there can be no tag, so the text must come through byte for byte, even
        // where it is not valid UTF-8.
        if (s.find('<') == std::string::npos) {
            EXPECT_EQ(t.PlainText(), s);
        }
        // The size is cast to int because a link of -1 compared with an unsigned size would turn
        // into a huge number and fail.
        for (const auto& r : t.runs) EXPECT_LT(r.link, int(t.links.size()));
        // The narrow box forces wrapping. Neither the layout nor the link lookup is checked here;
        // both only have to cope with whatever the parser let through.
        TextLayout layout = LayoutText(t, Rect(0, 0, 30, 100), TextAnchor::MiddleCenter, true, 14.0f);
        LinkAt(layout, t, Vector2(5, 50));
    }
}

// Rebuilds each line's text from the layout: glyphs are one flat list, and a line is the range of
// glyphCount entries from firstGlyph. The cast to char keeps only ASCII intact, so use it with
// ASCII text.
std::vector<std::string> Lines(const RichText& t, const TextLayout& layout) {
    std::vector<std::string> out;
    std::u32string all;
    for (auto& g : layout.glyphs) all.push_back(g.codepoint);
    for (auto& l : layout.lines) {
        std::string s;
        for (int k = 0; k < l.glyphCount; ++k) s.push_back(char(all[std::size_t(l.firstGlyph + k)]));
        out.push_back(s);
    }
    (void)t;
    return out;
}

TEST(UiRichText, LayoutWrapsAtBlanksAndKeepsLeadingOnes) {
    // The box is 55 wide and so holds exactly ten glyphs of 5.5. The expected numbers below all
    // follow from these sizes.
    const TextStyle style{Vector4(1.0f), 10.0f, false}; // 5.5 per glyph, 12 per line
    const Rect box(0, 0, 55, 100);
    // Returns the parsed text together with its layout, because the checks pass both to Lines.
    auto layout = [&](const char* s, bool wrap = true, TextAnchor a = TextAnchor::UpperLeft) {
        RichText t = ParseRichText(s, style);
        return std::make_pair(t, LayoutText(t, box, a, wrap, 10.0f));
    };
    {
        auto [t, l] = layout("hello world again");
        // "hello world" would need 11 glyphs, 60.5 wide, so the line breaks at the blank, and that
        // blank belongs to neither line.
        EXPECT_EQ(Lines(t, l), (std::vector<std::string>{"hello", "world", "again"}));
        // y grows upwards and marks a line's lower edge: the first line ends at 100 - 12 = 88 and
        // the third at 100 - 36 = 64.
        EXPECT_FLOAT_EQ(l.lines[0].y, 88.0f);
        EXPECT_FLOAT_EQ(l.lines[2].y, 64.0f);
        EXPECT_FLOAT_EQ(l.size.y, 36.0f);
    }
    {
        auto [t, l] = layout("abcdefghijkl");
        // A word too long for the box is cut between glyphs. Ten glyphs fill the 55 exactly and
        // still count as fitting.
        EXPECT_EQ(Lines(t, l), (std::vector<std::string>{"abcdefghij", "kl"}));
    }
    {
        auto [t, l] = layout("   x\n\ny");
        // Blanks at the start of the text are kept, unlike the one a line breaks at, and two
        // newlines in a row leave an empty line between them.
        EXPECT_EQ(Lines(t, l), (std::vector<std::string>{"   x", "", "y"}));
        EXPECT_FLOAT_EQ(l.glyphs[3].x, 16.5f); // after three blanks
        // An empty line has no glyphs to measure, yet it must take up a full line's height, or the
        // y would move up.
        EXPECT_FLOAT_EQ(l.lines[1].height, 12.0f);
    }
    {
        auto [t, l] = layout("hello world again", false);
        // With wrapping off the 17 glyphs stay on one line, although 93.5 is wider than the box.
        EXPECT_EQ(l.lines.size(), 1u);
    }
    {
        auto [t, l] = layout("abcd", true, TextAnchor::MiddleCenter);
        // Four glyphs are 22 wide, which leaves 16.5 on each side. Vertically the line's lower
        // edge is half a line, 6, below the middle at 50.
        EXPECT_FLOAT_EQ(l.lines[0].x, (55.0f - 22.0f) / 2.0f);
        EXPECT_FLOAT_EQ(l.lines[0].y, 50.0f - 6.0f);
    }
    {
        // A bigger run makes its line taller.
        auto [t, l] = layout("a<size=20>B</size>");
        // The tallest run sets the line: size 20 gives 24 high and 11 wide, twice the values of
        // size 10.
        EXPECT_FLOAT_EQ(l.lines[0].height, 24.0f);
        EXPECT_FLOAT_EQ(l.glyphs[1].advance, 11.0f);
    }
}

// Stands in for a real font: every glyph 10 wide, lines 30 high.
struct WideMetrics : FontMetrics {
    // Size and boldness are ignored, so the results differ clearly from the built-in 11 by 24 at
    // size 20.
    float Advance(char32_t, float, bool) const override { return 10.0f; }
    float LineHeight(float) const override { return 30.0f; }
};

// Screen size and current font metrics are global, so TearDown puts both back even after a failed
// check, and the next test starts from 1920x1080 with the built-in metrics.
class UiTextTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetSize(1920, 1080); }
    void TearDown() override {
        Screen::SetSize(1920, 1080);
        FontMetrics::SetCurrent(nullptr);
    }

    // Must stay above canvas: members are initialised in the order of declaration, and the canvas
    // is created while the engine already exists.
    Engine e;
    GameObject* canvas = Ui::CreateCanvas("Canvas");
};

TEST_F(UiTextTest, LinkUnderThePointIsFound) {
    // 600x100 at the centre: x 660..1260, y 490..590 on screen.
    auto* text = Ui::Create<Text>("Consent", canvas->transform(), {}, {600, 100});
    text->SetFontSize(20); // 11 per glyph, 24 per line
    text->SetText("Read the <link=\"https://example.org/privacy\">policy</link> now\n<link=\"terms\">terms</link>");
    // "Read the " is nine glyphs, so the link starts at x 759 and its six glyphs end at 825. The
    // first line covers y 566 to 590 and the second 542 to 566.
    const float policyX = 660 + 9 * 11;
    EXPECT_EQ(text->FindLinkAt({policyX + 1, 580}), "https://example.org/privacy");
    // One unit inside the link's right edge and one above the line's lower edge; the next two
    // checks step just outside on either side.
    EXPECT_EQ(text->FindLinkAt({policyX + 6 * 11 - 1, 567}), "https://example.org/privacy");
    EXPECT_EQ(text->FindLinkAt({policyX - 1, 580}), "");     // "the "
    EXPECT_EQ(text->FindLinkAt({policyX + 6 * 11 + 1, 580}), ""); // " now"
    EXPECT_EQ(text->FindLinkAt({665, 560}), "terms");
    // The index counts links in the order of the text, so the second link is 1.
    EXPECT_EQ(text->FindLinkIndexAt({665, 560}), 1);
    EXPECT_EQ(text->FindLinkAt({665, 520}), ""); // below the last line

    // The same spot on a screen twice as large lands on the same link.
    Screen::SetSize(3840, 2160);
    // The canvas scales with the screen, so doubling both the screen and the point must lead back
    // to the same glyph.
    EXPECT_EQ(text->FindLinkAt(Vector2(policyX + 5, 578) * 2.0f), "https://example.org/privacy");

    // Real metrics, once given, decide the boxes.
    Screen::SetSize(1920, 1080);
    FontMetrics::SetCurrent(std::make_shared<WideMetrics>());
    // At 10 per glyph the link starts at 750 instead of 759, so 755 now hits it and 745 does not.
    // The text was not set again: the new metrics alone have to move the boxes.
    EXPECT_EQ(text->FindLinkAt({660 + 95, 575}), "https://example.org/privacy");
    EXPECT_EQ(text->FindLinkAt({660 + 85, 575}), "");
}

TEST_F(UiTextTest, TextImageAndGroupFadeThroughTheTweenInterface) {
    // Checked by the compiler: Tweens::Fade below is handed all three types, and each has to be a
    // Fadeable.
    static_assert(std::is_base_of_v<Fadeable, Text> && std::is_base_of_v<Fadeable, Image> &&
                  std::is_base_of_v<Fadeable, CanvasGroup>);
    auto* text = Ui::Create<Text>("Toast", canvas->transform());
    text->SetText("   padded");
    text->SetColor({1, 0, 0, 1});
    auto* image = Ui::Create<Image>("Icon", canvas->transform());
    auto* group = canvas->AddComponent<CanvasGroup>();
    Tweens::Fade(text, 0.0f, 0.5f);
    Tweens::Fade(image, 0.25f, 0.5f);
    Tweens::Fade(group, 0.0f, 0.5f);
    // Forty frames at 1/60 s are about 0.67 s, enough for the 0.5 s fades to finish.
    e.RunFrames(40, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(text->alpha(), 0.0f);
    EXPECT_EQ(Vector3(text->color()), Vector3(1, 0, 0)); // only the alpha moved
    EXPECT_FLOAT_EQ(image->alpha(), 0.25f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_EQ(text->text(), "   padded");
    // An invisible group still takes taps; its alpha reaches what is drawn.
    auto items = UiTree::CollectDrawList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FLOAT_EQ(items[0].group.alpha, 0.0f);
    // The image was created after the text and lies over it at the centre, so it is the one that
    // gets the tap, although its group has faded to 0.
    EXPECT_EQ(UiTest::WhatIsAt({960, 540}), image->gameObject());
}

} // namespace
