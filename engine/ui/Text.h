#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

#include <string>

namespace engine {

// A label. The string is shown as given (leading blanks included); with rich text on, the tag
// subset of RichText.h styles it. Layout uses FontMetrics::current().
class Text final : public Graphic {
    ENGINE_COMPONENT(Text)

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    bool bold() const { return bold_; }
    void SetBold(bool b);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool v);
    // Off: lines run past the right edge instead of wrapping.
    bool wrap() const { return wrap_; }
    void SetWrap(bool v) { wrap_ = v; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s);

    // The parsed runs (colours are the tags' own; color() applies on top as for the whole text).
    const RichText& richText() const;
    // Glyph boxes for the current rectangle.
    TextLayout Layout() const;
    // The unwrapped size of the text.
    Vector2 preferredSize() const;

    // The id of the link under a screen point, empty when there is none.
    std::string FindLinkAt(Vector2 screenPoint) const;
    // Its index among the text's links, -1 when none.
    int FindLinkIndexAt(Vector2 screenPoint) const;

private:
    std::string text_;
    int fontSize_ = 14;
    bool bold_ = false;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool richText_ = true;
    bool wrap_ = true;
    float lineSpacing_ = 1.0f;
    mutable RichText parsed_;
    mutable bool parsedValid_ = false;
};

} // namespace engine
