/*
 * Turns tagged text into styled runs and places them as glyph boxes in a rectangle. ParseRichText
 * cuts the string into tokens, pairs closing tags with opening ones, then replays the tokens
 * through one stack per style to emit runs. LayoutText decodes those runs, measures them, cuts
 * them into lines and aligns the block; LinkAt searches the resulting boxes. Glyphs refer to runs
 * and runs to links by index, so a layout must be read together with the RichText it was made
 * from.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace engine {
namespace {

// A function-local static, so the default metrics exist at the first call, even one made during
// static initialization. The reference lets SetCurrent replace the pointer, which it never leaves
// null.
std::shared_ptr<const FontMetrics>& CurrentMetrics() {
    static std::shared_ptr<const FontMetrics> metrics = std::make_shared<FontMetrics>();
    return metrics;
}

enum class Tag { None, Bold, Color, Size, Link };

struct Token {
    enum Kind { Text, Open, Close } kind = Text;
    Tag tag = Tag::None;
    // A view into the string given to ParseRichText, so tokens must not outlive that string.
    std::string_view source; // the characters as written
    Vector4 color{1.0f};
    float size = 0.0f;
    std::string link;
    // Set on both halves of a pair; a tag without it is printed from source.
    bool matched = false;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes '#' and six or eight digits; the length check also keeps v[i + 1] in range. Alpha stays 1
// when it is not given. Each pair becomes hi * 16 + lo over 255, so "80" is 128 / 255, about
// 0.502.
std::optional<Vector4> ParseHexColor(std::string_view v) {
    if (v.size() < 2 || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
    Vector4 c(1.0f);
    for (std::size_t i = 1, k = 0; i < v.size(); i += 2, ++k) {
        int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[int(k)] = float(hi * 16 + lo) / 255.0f;
    }
    return c;
}

std::string_view Unquote(std::string_view v) {
    // Two characters at least, so that a single quote mark is not taken for both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Reads "<...>" content as a tag, or leaves the token as text.
Token ReadTag(std::string_view content, std::string_view source) {
    // Each refusal below returns t with kind still Text, which Tokenize reads as "not a tag"; kind
    // and tag are therefore set only once the value has passed.
    Token t;
    t.source = source;
    bool closing = !content.empty() && content.front() == '/';
    if (closing) content.remove_prefix(1);
    std::size_t eq = content.find('=');
    std::string_view name = content.substr(0, eq), value = eq == std::string_view::npos ? "" : content.substr(eq + 1);
    Tag tag = name == "b" ? Tag::Bold : name == "color" ? Tag::Color : name == "size" ? Tag::Size
            : name == "link" ? Tag::Link : Tag::None;
    if (tag == Tag::None) return t;
    if (closing) {
        if (eq != std::string_view::npos) return t;
        t.kind = Token::Close;
        t.tag = tag;
        return t;
    }
    switch (tag) {
    case Tag::Bold:
        if (eq != std::string_view::npos) return t;
        break;
    case Tag::Color: {
        auto c = ParseHexColor(Unquote(value));
        if (!c) return t;
        t.color = *c;
        break;
    }
    case Tag::Size: {
        std::string_view v = Unquote(value);
        float size = 0.0f;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
        // The number must fill the whole value: "12px" stops at 'p' and is refused. The negated
        // comparison turns away NaN along with zero and negatives.
        if (ec != std::errc() || end != v.data() + v.size() || !(size > 0.0f) || !std::isfinite(size)) return t;
        t.size = size;
        break;
    }
    case Tag::Link:
        if (eq == std::string_view::npos) return t;
        t.link = std::string(Unquote(value));
        break;
    case Tag::None:
        break;
    }
    t.kind = Token::Open;
    t.tag = tag;
    return t;
}

// textStart marks the first character not yet emitted, and only an accepted tag flushes up to it.
// Refused tags thus stay inside the surrounding text: "a<x>c<b>" gives the text "a<x>c" and then
// the bold tag.
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t textStart = 0, i = 0;
    auto flushText = [&](std::size_t end) {
        if (end > textStart) out.push_back(Token{Token::Text, Tag::None, s.substr(textStart, end - textStart)});
    };
    while (i < s.size()) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        std::size_t close = s.find('>', i + 1), reopen = s.find('<', i + 1);
        // Another '<' before the '>' means this one opens nothing: in "1 < 2 <b>" the scan moves
        // on and reads the tag at the second '<'. A missing '<' is npos, the largest value, so it
        // never counts as earlier.
        if (close == std::string_view::npos || reopen < close) {
            ++i; // a lone '<' is text
            continue;
        }
        Token t = ReadTag(s.substr(i + 1, close - i - 1), s.substr(i, close - i + 1));
        if (t.kind != Token::Text) {
            flushText(i);
            out.push_back(std::move(t));
            textStart = close + 1;
        }
        i = close + 1;
    }
    flushText(s.size());
    return out;
}

} // namespace

float FontMetrics::Advance(char32_t, float size, bool) const { return 0.55f * size; }
float FontMetrics::LineHeight(float size) const { return 1.2f * size; }

// Replacing the pointer may destroy the previous metrics, so a reference obtained from current()
// must not be kept across this call.
void FontMetrics::SetCurrent(std::shared_ptr<const FontMetrics> metrics) {
    CurrentMetrics() = metrics ? std::move(metrics) : std::make_shared<FontMetrics>();
}

const FontMetrics& FontMetrics::current() { return *CurrentMetrics(); }

std::string RichText::PlainText() const {
    std::string s;
    for (auto& r : runs) s += r.text;
    return s;
}

RichText ParseRichText(std::string_view text, const TextStyle& base, bool richText) {
    RichText out;
    if (!richText) {
        if (!text.empty()) out.runs.push_back(TextRun{std::string(text), base, -1});
        return out;
    }
    // Pairing needs a pass of its own before styling: whether an opening tag is a tag or plain
    // text is known only once its closing tag has been found.
    std::vector<Token> tokens = Tokenize(text);
    // Pair each closing tag with the nearest open tag of its kind; the rest is text.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Open) open.push_back(i);
        if (tokens[i].kind != Token::Close) continue;
        // Searches from the innermost open tag outwards and removes only the match, so tags of
        // different kinds may overlap: in "<b><size=20>x</b>y</size>" the </b> skips the open
        // size, and both pairs hold.
        for (std::size_t k = open.size(); k-- > 0;)
            if (tokens[open[k]].tag == tokens[i].tag) {
                tokens[open[k]].matched = tokens[i].matched = true;
                open.erase(open.begin() + std::ptrdiff_t(k));
                break;
            }
    }

    std::vector<Vector4> colors;
    std::vector<float> sizes;
    std::vector<int> links;
    int bold = 0;
    // The innermost value of each kind wins, and base fills in where a stack is empty. Bold is a
    // count, so an inner </b> does not end an outer <b>.
    auto style = [&] {
        TextStyle s = base;
        if (!colors.empty()) s.color = colors.back();
        if (!sizes.empty()) s.size = sizes.back();
        s.bold = base.bold || bold > 0;
        return s;
    };
    auto append = [&](std::string_view piece) {
        TextStyle s = style();
        int link = links.empty() ? -1 : links.back();
        if (!out.runs.empty()) {
            TextRun& last = out.runs.back();
            // Extends the last run when nothing visible changes, so "a<b></b>c" becomes the single
            // run "ac". Links compare by index, which keeps two neighbouring links apart even if
            // their ids are equal.
            if (last.link == link && last.style.color == s.color && last.style.size == s.size &&
                last.style.bold == s.bold) {
                last.text += piece;
                return;
            }
        }
        out.runs.push_back(TextRun{std::string(piece), s, link});
    };
    for (auto& t : tokens) {
        if (t.kind == Token::Text || !t.matched) {
            append(t.source);
            continue;
        }
        bool opening = t.kind == Token::Open;
        switch (t.tag) {
        case Tag::Bold: bold += opening ? 1 : -1; break;
        case Tag::Color:
            // A matched closing tag has its opening tag earlier in the list, and tags of one kind
            // pair innermost first, so the pop finds an entry and removes the right one.
            if (opening) colors.push_back(t.color);
            else colors.pop_back();
            break;
        case Tag::Size:
            if (opening) sizes.push_back(t.size);
            else sizes.pop_back();
            break;
        case Tag::Link:
            if (opening) {
                links.push_back(int(out.links.size()));
                out.links.push_back(t.link);
            } else {
                links.pop_back();
            }
            break;
        case Tag::None: break;
        }
    }
    return out;
}

// The lead byte tells how many continuation bytes follow, and each adds six bits: C3 A9 gives 3,
// then 3 << 6 | 0x29 = 0xE9. On failure only one byte is consumed, so decoding picks up again at
// the next readable character.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        char32_t cp = c;
        if (c >= 0x80) {
            if ((c >> 5) == 0x6) extra = 1, cp = c & 0x1F;
            else if ((c >> 4) == 0xE) extra = 2, cp = c & 0x0F;
            else if ((c >> 3) == 0x1E) extra = 3, cp = c & 0x07;
            bool ok = extra > 0 && i + extra < s.size();
            for (std::size_t k = 1; ok && k <= extra; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                ok = (cc & 0xC0) == 0x80;
                cp = (cp << 6) | (cc & 0x3F);
            }
            if (!ok) {
                out.push_back(U'\uFFFD');
                ++i;
                continue;
            }
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

TextLayout LayoutText(const RichText& text, const Rect& rect, TextAnchor alignment, bool wrap, float baseSize,
                      float lineSpacing, const FontMetrics& metrics) {
    TextLayout out;
    // Glyphs in order, with the line breaks as markers.
    struct Item {
        char32_t cp;
        int run;
        float advance, height;
    };
    std::vector<Item> items;
    for (std::size_t r = 0; r < text.runs.size(); ++r) {
        const TextStyle& st = text.runs[r].style;
        for (char32_t cp : DecodeUtf8(text.runs[r].text)) {
            // Dropped, so that "\r\n" makes one line break.
            if (cp == U'\r') continue;
            float adv = cp == U'\n' ? 0.0f : metrics.Advance(cp, st.size, st.bold);
            items.push_back({cp, int(r), adv, metrics.LineHeight(st.size) * lineSpacing});
        }
    }
    // Without a positive width each glyph would land on a line of its own, so such a rectangle
    // does not wrap.
    const bool wrapping = wrap && rect.width > 0.0f;
    const float emptyHeight = metrics.LineHeight(baseSize) * lineSpacing;

    struct Span {
        std::size_t begin, end; // glyph items in [begin, end)
    };
    std::vector<Span> spans;
    std::size_t start = 0;
    float width = 0.0f;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].cp == U'\n') {
            spans.push_back({start, i});
            start = i + 1;
            width = 0.0f;
            continue;
        }
        // i > start leaves at least one glyph on a line, however narrow the rectangle, so the loop
        // makes progress. The small tolerance keeps text that fits exactly from wrapping through
        // rounding.
        if (wrapping && i > start && width + items[i].advance > rect.width + 1e-4f) {
            // Break at the line's last blank (dropping it), else inside the word.
            std::size_t end = i, next = i;
            if (items[i].cp == U' ') {
                next = i + 1;
            } else {
                // Stops short of start, since breaking at a leading blank would leave an empty
                // line. With room for 5 glyphs of width 1, "ab cde" overflows at 'e', breaks at
                // index 2 and continues from 'c'.
                for (std::size_t b = i - 1; b > start; --b)
                    if (items[b].cp == U' ') {
                        end = b;
                        next = b + 1;
                        break;
                    }
            }
            spans.push_back({start, end});
            start = next;
            width = 0.0f;
            // The glyphs between the break and i have moved to the new line, so their width is
            // counted again.
            for (std::size_t k = start; k < i; ++k) width += items[k].advance;
            // The overflowing glyph was itself the dropped blank, so its advance must not count on
            // the new line.
            if (next > i) continue;
        }
        width += items[i].advance;
    }
    // Runs even with nothing left, so empty text has one line and "a\n" has two.
    spans.push_back({start, items.size()});

    float total = 0.0f;
    for (auto& sp : spans) {
        TextLine line;
        line.firstGlyph = int(out.glyphs.size());
        // An empty line has no glyph to take a height from.
        line.height = sp.begin == sp.end ? emptyHeight : 0.0f;
        for (std::size_t k = sp.begin; k < sp.end; ++k) {
            line.width += items[k].advance;
            line.height = std::max(line.height, items[k].height);
        }
        line.glyphCount = int(sp.end - sp.begin);
        // A second pass because the boxes take the line's final height, which also makes small
        // text beside large text clickable over the full line.
        for (std::size_t k = sp.begin; k < sp.end; ++k)
            out.glyphs.push_back({items[k].cp, items[k].run, 0.0f, 0.0f, items[k].advance, line.height});
        out.lines.push_back(line);
        total += line.height;
        out.size.x = std::max(out.size.x, line.width);
    }
    out.size.y = total;

    // Shares out the free height: with a rectangle 100 high, a block of 40 and a factor of 0.5,
    // the text starts 30 below the top edge. A block taller than the rectangle makes this negative
    // and sticks out above.
    float top = rect.yMax() - (rect.height - total) * AnchorFromTop(alignment);
    for (auto& line : out.lines) {
        line.y = top - line.height;
        line.x = rect.x + (rect.width - line.width) * AnchorX(alignment);
        top -= line.height;
        float x = line.x;
        for (int k = 0; k < line.glyphCount; ++k) {
            TextGlyph& g = out.glyphs[std::size_t(line.firstGlyph + k)];
            g.x = x;
            g.y = line.y;
            x += g.advance;
        }
    }
    return out;
}

int LinkAt(const TextLayout& layout, const RichText& text, Vector2 local) {
    for (const TextGlyph& g : layout.glyphs) {
        int link = text.runs[std::size_t(g.run)].link;
        if (link >= 0 && Rect(g.x, g.y, g.advance, g.height).Contains(local)) return link;
    }
    return -1;
}

} // namespace engine
