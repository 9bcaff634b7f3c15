/*
 * Holds a label's string and style, and turns them into parsed runs, glyph boxes and link hits on
 * demand. Parsing is lazy: setters whose values are baked into the runs clear parsedValid_, and
 * richText() parses again at the next read. Layouts are not cached, so each call follows the
 * current rectangle.
 */
#include "engine/ui/Text.h"

#include "engine/Log.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    parsedValid_ = false;
}

void Text::SetFontSize(int size) {
    if (size < 1) {
        Log::Warning(Str("Text ", name(), ": font size ", size, " refused"));
        return;
    }
    fontSize_ = size;
    parsedValid_ = false;
}

void Text::SetBold(bool b) {
    bold_ = b;
    parsedValid_ = false;
}

void Text::SetSupportRichText(bool v) {
    richText_ = v;
    parsedValid_ = false;
}

void Text::SetLineSpacing(float s) {
    // Written as a negation so that NaN is refused too. Spacing enters only at layout, so the
    // parsed runs stay valid.
    if (!(s > 0.0f) || !std::isfinite(s)) {
        Log::Warning(Str("Text ", name(), ": line spacing ", s, " refused"));
        return;
    }
    lineSpacing_ = s;
}

const RichText& Text::richText() const {
    if (!parsedValid_) {
        // Runs carry the tags' colours over white; the text's own colour multiplies them when drawn.
        parsed_ = ParseRichText(text_, TextStyle{Vector4(1.0f), float(fontSize_), bold_}, richText_);
        parsedValid_ = true;
    }
    return parsed_;
}

TextLayout Text::Layout() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect();
    return LayoutText(richText(), r, alignment_, wrap_, float(fontSize_), lineSpacing_);
}

Vector2 Text::preferredSize() const {
    // With wrapping off, the empty rectangle does not limit the lines.
    return LayoutText(richText(), Rect(), TextAnchor::UpperLeft, false, float(fontSize_), lineSpacing_).size;
}

int Text::FindLinkIndexAt(Vector2 screenPoint) const {
    RectTransform* rt = rectTransform();
    Vector2 local;
    if (!rt || !rt->ScreenPointToLocalPoint(screenPoint, &local)) return -1;
    // Layout and links come from the same parse, so the index fits richText().links.
    return LinkAt(Layout(), richText(), local);
}

std::string Text::FindLinkAt(Vector2 screenPoint) const {
    int i = FindLinkIndexAt(screenPoint);
    return i < 0 ? std::string() : richText().links[std::size_t(i)];
}

} // namespace engine
