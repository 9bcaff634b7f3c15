#pragma once
// Rich text for the UI: parsing the tag subset into styled runs, and laying runs out in a
// rectangle with a simple font metric until the renderer supplies a real one.
//
// Tags: <b>...</b>, <color=#RRGGBB> or <color=#RRGGBBAA>...</color>, <size=N>...</size>,
// <link="id">...</link> (quotes optional). A tag that is unknown, malformed, never closed or
// closed without being opened is shown as the text it is.
#include "engine/Math.h"
#include "engine/ui/UiTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Glyph advances and line heights. The default is monospace-like: 0.55 x size per glyph,
// 1.2 x size per line.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float Advance(char32_t codepoint, float size, bool bold) const;
    virtual float LineHeight(float size) const;

    // The metrics every text uses; null restores the default.
    static void SetCurrent(std::shared_ptr<const FontMetrics> metrics);
    static const FontMetrics& current();
};

struct TextStyle {
    Vector4 color{1.0f};
    float size = 14.0f;
    bool bold = false;
};

struct TextRun {
    std::string text; // UTF-8
    TextStyle style;
    int link = -1;    // index into RichText::links, -1 outside links
};

struct RichText {
    std::vector<TextRun> runs;
    std::vector<std::string> links; // link ids in order of appearance
    std::string PlainText() const;
};

// Never fails: whatever cannot be read as a tag stays text.
RichText ParseRichText(std::string_view text, const TextStyle& base, bool richText = true);

struct TextGlyph {
    char32_t codepoint;
    int run;
    float x, y;        // bottom-left of the glyph's box, local space
    float advance, height;
};

struct TextLine {
    int firstGlyph = 0, glyphCount = 0;
    float x = 0, y = 0, width = 0, height = 0; // bottom-left and size
};

struct TextLayout {
    std::vector<TextGlyph> glyphs;
    std::vector<TextLine> lines;
    Vector2 size{0.0f}; // of the text block
};

// Lines break at '\n' and, with wrap on, before a word that would cross the rectangle's right
// edge (inside a word when the word alone is too long). Blanks are kept as given, except the
// one a wrapped line breaks at.
TextLayout LayoutText(const RichText& text, const Rect& rect, TextAnchor alignment, bool wrap,
                      float baseSize, float lineSpacing = 1.0f, const FontMetrics& metrics = FontMetrics::current());

// The link under a point in the text's local space, -1 when none.
int LinkAt(const TextLayout& layout, const RichText& text, Vector2 local);

// UTF-8 to code points; a byte that does not decode stands for U+FFFD.
std::u32string DecodeUtf8(std::string_view s);

} // namespace engine
