/*
 * Turns the UI tree into ImGui draw lists, using ImGui for its font atlas, draw lists and GL
 * backend but not for windows. Init builds the atlas and publishes metrics read from it, so text
 * can be measured with the widths it is drawn with. Build walks the draw items in order and has
 * Emitter write their vertices: overlay canvases share screen-space lists, which RenderOverlay
 * draws, while a world canvas gets its own list in canvas units and a batch entry with its model
 * matrix. Init comes first, and Build comes before RenderOverlay in a frame.
 */
#include "engine/render/UiRenderer.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/UiGeometry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <stb_truetype.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Must stay in ascending order: FontFor takes the first size that is large enough and falls back
// to the last.
constexpr float kBakedSizes[] = {15.0f, 24.0f, 38.0f, 60.0f};
// A draw list indexes its vertices with 16 bits; start a new one well before that runs out.
constexpr int kListVertexBudget = 48000;

// Reads a TrueType file far enough to know it will bake. Text sizes are em sizes, as the
// game's layouts were made with; the atlas bakes by line height (ascent - descent), which for
// most fonts is a little larger than the em: `lineOverEm` gets that ratio.
bool ReadFont(const char* path, float* lineOverEm) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // stb_truetype does not check bounds, so a file too short for the 12-byte header is turned
    // away first.
    if (bytes.size() < 12) return false;
    int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    stbtt_fontinfo info;
    if (offset < 0 || !stbtt_InitFont(&info, bytes.data(), offset)) return false;
    // The first scale is 1 / em and the second 1 / (ascent - descent), in font units, so their
    // quotient is line height over em: 1200 units of height on a 1000-unit em give 1.2.
    float byEm = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    float byHeight = stbtt_ScaleForPixelHeight(&info, 1.0f);
    if (!(byEm > 0.0f) || !(byHeight > 0.0f)) return false;
    *lineOverEm = byEm / byHeight;
    return true;
}

float emRatio = 1.0f; // line height over em size of the loaded font

ImU32 ToColor(const Vector4& c) {
    auto b = [](float v) { return ImU32(std::lround(Mathf::Clamp01(std::isfinite(v) ? v : 0.0f) * 255.0f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

// ImWchar holds 16 bits by default, so a code point that does not fit becomes the replacement
// character instead of being cut down to some other one.
ImWchar ToImWchar(char32_t cp) { return cp > 0xFFFF ? ImWchar(0xFFFD) : ImWchar(cp); }

} // namespace

// Scales the advance stored at the baked size: with a face baked at 60, size 20 and a ratio of
// 1.2, the factor is 20 * 1.2 / 60 = 0.4. Bold falls back to the regular face, and with no face at
// all the base class answers.
float AtlasFontMetrics::Advance(char32_t codepoint, float size, bool bold) const {
    const ImFont* f = bold && bold_ ? bold_ : regular_;
    if (!f) return FontMetrics::Advance(codepoint, size, bold);
    return f->GetCharAdvance(ToImWchar(codepoint)) * size * emRatio / f->FontSize;
}

float AtlasFontMetrics::LineHeight(float size) const {
    return regular_ ? size * emRatio : FontMetrics::LineHeight(size);
}

float AtlasFontMetrics::Ascent(float size) const {
    // The font's ascent as a share of its baked height, applied to this size's line height.
    return regular_ ? size * emRatio * regular_->Ascent / regular_->FontSize : size * 0.9f;
}

// Fills one draw list for one canvas: geometry goes in in the element's own space with y
// flipped to ImGui's downward convention, then its vertices are moved through `toTarget`.
struct UiRenderer::Emitter {
    UiRenderer* owner;
    ImDrawList* list;
    ImTextureID fontTexture;
    // Solid shapes sample this white texel of the font atlas, so they can share a draw command
    // with text.
    ImVec2 whiteUv;
    glm::mat3 toTarget{1.0f};
    float pixelScale = 1.0f; // target pixels per element unit, for picking a font size
    // First vertex of the current element; End moves everything from here on, so the list must not
    // change between Begin and End.
    int vtxStart = 0;
    UiStats* stats;

    // A texture change starts a new draw command, so an unchanged one is skipped. The top of the
    // stack is replaced, not added to, which keeps the stack one deep however many elements are
    // drawn.
    void SetTexture(ImTextureID id) {
        if (list->_CmdHeader.TextureId == id) return;
        list->PopTextureID();
        list->PushTextureID(id);
    }

    void Begin() { vtxStart = list->VtxBuffer.Size; }

    // Indices are 16 bits: past that, what does not fit is dropped (and counted).
    bool Room(int vertices) {
        // Has to be asked before vertices are reserved. With 64998 in the list, a glyph's 4 would
        // make 65002 and is refused; the count goes up by one per refused shape, not per vertex.
        if (int(list->_VtxCurrentIdx) + vertices < 65000) return true;
        ++stats->dropped;
        return false;
    }

    // Moving finished vertices lets ImGui's own shapes, such as rounded rectangles, be rotated and
    // scaled like the rest. The matrix is column-major, so m[2] holds the translation.
    void End() {
        ImDrawVert* v = list->VtxBuffer.Data;
        const glm::mat3& m = toTarget;
        for (int i = vtxStart; i < list->VtxBuffer.Size; ++i) {
            float x = v[i].pos.x, y = v[i].pos.y;
            v[i].pos.x = m[0][0] * x + m[1][0] * y + m[2][0];
            v[i].pos.y = m[0][1] * x + m[1][1] * y + m[2][1];
        }
    }

    // A fan of points given in the rectangle's normalised space (0..1, y up).
    void Fan(const std::vector<Vector2>& pts, const Rect& r, ImU32 col, bool textured) {
        if (pts.size() < 3 || !Room(int(pts.size()))) return;
        const int n = int(pts.size());
        // The writes below must match this reservation exactly: n vertices and n - 2 triangles, so
        // 4 points take 6 indices.
        list->PrimReserve((n - 2) * 3, n);
        // Read before the vertices are written, because each write advances the list's current
        // index.
        ImDrawIdx base = ImDrawIdx(list->_VtxCurrentIdx);
        for (const Vector2& p : pts) {
            ImVec2 pos(r.x + p.x * r.width, -(r.y + p.y * r.height));
            // Points have y up while v runs down, so the top edge, p.y = 1, samples v = 0.
            ImVec2 uv = textured ? ImVec2(p.x, 1.0f - p.y) : whiteUv;
            list->PrimWriteVtx(pos, uv, col);
        }
        // Each triangle shares point 0: four points give (0, 1, 2) and (0, 2, 3). This needs the
        // outline to be visible in full from its first point, as FillPolygon's are.
        for (int i = 1; i + 1 < n; ++i) {
            list->PrimWriteIdx(base);
            list->PrimWriteIdx(ImDrawIdx(base + i));
            list->PrimWriteIdx(ImDrawIdx(base + i + 1));
        }
    }

    // Glyph boxes are measured from the top of the line at the baked size. A face baked at 38 and
    // drawn at 19 has s = 0.5, so a baked ascent of 30 puts the line's top 15 above the baseline.
    // Here y already points down.
    void Glyph(const ImFont* font, float renderSize, float x, float baselineDown, ImWchar c, ImU32 col) {
        const ImFontGlyph* g = font->FindGlyph(c);
        if (!g || !g->Visible || !Room(4)) return;
        float s = renderSize / font->FontSize;
        float top = baselineDown - font->Ascent * s;
        list->PrimReserve(6, 4);
        list->PrimRectUV(ImVec2(x + g->X0 * s, top + g->Y0 * s), ImVec2(x + g->X1 * s, top + g->Y1 * s),
                         ImVec2(g->U0, g->V0), ImVec2(g->U1, g->V1), col);
        ++stats->glyphs;
    }

    // A short centred label, for the generated placeholder tiles.
    void Label(const std::string& text, const Rect& r, float size, ImU32 col) {
        const AtlasFontMetrics& m = *owner->metrics_;
        std::u32string cps = DecodeUtf8(text);
        float width = 0;
        for (char32_t cp : cps) width += m.Advance(cp, size, true);
        float x = r.x + (r.width - width) * 0.5f;
        float lineHeight = m.LineHeight(size);
        // Still y up: the rectangle's bottom, plus half the spare height, plus the part of the
        // line below the baseline. With y 0, height 100, line height 24 and ascent 18, that is 38
        // + 6 = 44.
        float baseline = r.y + (r.height - lineHeight) * 0.5f + (lineHeight - m.Ascent(size));
        const ImFont* font = owner->FontFor(true, size * emRatio * pixelScale);
        for (char32_t cp : cps) {
            Glyph(font, size * emRatio, x, -baseline, ToImWchar(cp), col);
            x += m.Advance(cp, size, true);
        }
    }

    void ImageItem(const Image& img, const Rect& rect, const Vector4& color) {
        SpritePtr sprite = img.activeSprite();
        const ImU32 col = ToColor(color);
        if (sprite && sprite->origin == Sprite::Origin::Generated && img.fillAmount() >= 1.0f) {
            // Placeholder tiles read better as rounded cards with a real-font label than as
            // their stretched pixel art.
            SetTexture(fontTexture);
            // The rounded shapes choose their own vertex counts, so one generous allowance covers
            // both the fill and the outline.
            if (!Room(600)) return;
            Vector4 tile = sprite->tileColor * color;
            float rounding = std::min(rect.width, rect.height) * 0.18f;
            ImVec2 lo(rect.x, -(rect.y + rect.height)), hi(rect.x + rect.width, -rect.y);
            list->AddRectFilled(lo, hi, ToColor(tile), rounding);
            Vector4 edge(Vector3(tile) * 0.7f, tile.a);
            list->AddRect(lo, hi, ToColor(edge), rounding, 0,
                          std::max(1.0f, std::min(rect.width, rect.height) * 0.03f));
            // Picks ink that contrasts with the tile: yellow (1, 1, 0) gives 0.886 and dark ink,
            // blue (0, 0, 1) gives 0.114 and white.
            float luminance = 0.299f * tile.r + 0.587f * tile.g + 0.114f * tile.b;
            Vector4 ink = luminance > 0.6f ? Vector4(0.12f, 0.12f, 0.14f, tile.a) : Vector4(1, 1, 1, tile.a);
            if (!sprite->label.empty())
                Label(sprite->label, rect, std::min(rect.width, rect.height) * 0.36f, ToColor(ink));
            return;
        }
        // 0 means no texture: the shape is then drawn in plain colour through the atlas's white
        // texel.
        GLuint tex = sprite ? owner->textures_->Get(sprite, TextureCache::Kind::Ui) : 0;
        Rect r = rect;
        // Shrunk before filling, so a half-filled image shows half of the sprite and not half of
        // the wider rectangle.
        if (tex && img.preserveAspect()) r = UiGeometry::PreserveAspect(rect, sprite->size());
        auto pts = UiGeometry::FillPolygon(img.fillMethod(), img.fillOrigin(), img.fillClockwise(), img.fillAmount());
        SetTexture(tex ? ImTextureID(std::intptr_t(tex)) : fontTexture);
        Fan(pts, r, col, tex != 0);
    }

    void TextItem(const Text& text, const Rect& rect, const Vector4& color) {
        const RichText& rich = text.richText();
        if (rich.runs.empty()) return;
        const TextLayout& layout = owner->LayoutFor(text, rect);
        if (layout.glyphs.empty()) return;
        SetTexture(fontTexture);
        const AtlasFontMetrics& m = *owner->metrics_;
        for (const TextLine& line : layout.lines) {
            // The largest ascent on the line sets one baseline for all its glyphs, so runs of
            // different sizes stand level. With y up, a line at y 100 with height 24 and ascent 18
            // has its baseline at 106.
            float ascent = 0;
            for (int k = 0; k < line.glyphCount; ++k) {
                const TextGlyph& g = layout.glyphs[std::size_t(line.firstGlyph + k)];
                ascent = std::max(ascent, m.Ascent(rich.runs[std::size_t(g.run)].style.size));
            }
            const float baseline = line.y + line.height - ascent;
            for (int k = 0; k < line.glyphCount; ++k) {
                const TextGlyph& g = layout.glyphs[std::size_t(line.firstGlyph + k)];
                const TextRun& run = rich.runs[std::size_t(g.run)];
                const float size = run.style.size;
                const ImU32 col = ToColor(run.style.color * color);
                // The font is picked by its size in target pixels, but the glyph is drawn at its
                // size in element units; End applies the remaining scale.
                const ImFont* font = owner->FontFor(run.style.bold, size * emRatio * pixelScale);
                // Blanks are not drawn, but they still reach the underline below, so a link of
                // several words is underlined across its gaps.
                if (g.codepoint != U' ' && g.codepoint != U'\t')
                    Glyph(font, size * emRatio, g.x, -baseline, ToImWchar(g.codepoint), col);
                if (run.link >= 0 && Room(4)) {
                    // Links are underlined.
                    float y = baseline - size * 0.12f, h = std::max(size * 0.07f, 0.5f);
                    // At size 20 the strip is 1.4 thick and its lower edge lies 2.4 below the
                    // baseline. y + h is its upper edge, which comes first once y is negated.
                    list->PrimReserve(6, 4);
                    list->PrimRectUV(ImVec2(g.x, -(y + h)), ImVec2(g.x + g.advance, -y), whiteUv, whiteUv, col);
                }
            }
        }
    }
};

const TextLayout& UiRenderer::LayoutFor(const Text& text, const Rect& rect) {
    // Most labels do not change from one frame to the next; lay them out again only when
    // something the layout depends on did.
    CachedLayout& c = layouts_[&text];
    // Stamped on a hit as well, since Build drops the entries that have gone unused.
    c.frame = frame_;
    if (!c.valid || c.text != text.text() || !(c.rect == rect) || c.fontSize != text.fontSize() ||
        c.bold != text.bold() || c.alignment != text.alignment() || c.wrap != text.wrap() ||
        c.lineSpacing != text.lineSpacing() || c.rich != text.supportRichText()) {
        c.text = text.text();
        c.rect = rect;
        c.fontSize = text.fontSize();
        c.bold = text.bold();
        c.alignment = text.alignment();
        c.wrap = text.wrap();
        c.lineSpacing = text.lineSpacing();
        c.rich = text.supportRichText();
        // As Text::Layout does, with the rectangle the tree walk has already worked out.
        c.layout = LayoutText(text.richText(), rect, c.alignment, c.wrap, float(c.fontSize), c.lineSpacing);
        c.valid = true;
    }
    return c.layout;
}

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() { Shutdown(); }

bool UiRenderer::Init(const GlInfo& gl, TextureCache* textures) {
    gl_ = gl;
    textures_ = textures;
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Without file names ImGui writes no settings or log file to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;

    ImFontGlyphRangesBuilder ranges;
    ranges.AddRanges(io.Fonts->GetGlyphRangesDefault());
    ranges.AddText("…•–—‘’“”€£¥★☆♥✓✔✕✗←→↑↓▲▼●○■□♪·×÷±°");
    static ImVector<ImWchar> built; // the atlas keeps a pointer to the ranges until it is built
    built.clear();
    ranges.BuildRanges(&built);

    float boldRatio = 1.0f;
    // The files are tried first because ImGui treats a font it cannot load as a programming error
    // and asserts. Bold is only tried once the regular face is readable.
    bool haveRegular = ReadFont(kRegularFont, &emRatio), haveBold = haveRegular && ReadFont(kBoldFont, &boldRatio);
    if (haveRegular && !haveBold)
        Log::Warning(Str("ui: ", kBoldFont, " is missing or unreadable; bold text uses the regular face"));
    if (haveRegular) {
        for (float size : kBakedSizes) {
            ImFontConfig cfg;
            // The small sizes, 15 and 24, gain most from finer horizontal sampling; at 38 and 60
            // it would mostly cost atlas space.
            cfg.OversampleH = size <= 24.0f ? 2 : 1;
            cfg.OversampleV = 1;
            regular_.push_back(io.Fonts->AddFontFromFileTTF(kRegularFont, size, &cfg, built.Data));
            if (haveBold) bold_.push_back(io.Fonts->AddFontFromFileTTF(kBoldFont, size, &cfg, built.Data));
        }
    }
    if (regular_.empty() || !regular_.front()) {
        Log::Warning(Str("ui: ", kRegularFont, " is missing or unreadable; texts use the built-in bitmap font"));
        regular_.clear();
        bold_.clear();
        // The built-in font is drawn with its full height as the text size, so a ratio read from
        // the TrueType file must not linger.
        emRatio = 1.0f;
        regular_.push_back(io.Fonts->AddFontDefault());
    }
    // Keeps bold_ from being empty, which FontFor relies on when it takes the last entry.
    if (bold_.empty()) bold_ = regular_;

    if (!ImGui_ImplOpenGL3_Init(gl.backendGlsl.c_str())) {
        Log::Error("ui: the ImGui GL backend did not start");
        return false;
    }
    backendReady_ = true;
    // Makes the font texture, which also builds the atlas the metrics read.
    ImGui_ImplOpenGL3_NewFrame();
    if (!io.Fonts->IsBuilt()) {
        Log::Error("ui: the font atlas did not build");
        return false;
    }
    // Measures with the largest baked face whichever face FontFor picks for drawing, so line
    // breaks do not shift as a canvas is scaled.
    metrics_ = std::make_shared<AtlasFontMetrics>(regular_.back(), bold_.back());
    FontMetrics::SetCurrent(metrics_);
    CheckGl("ui set-up");
    return true;
}

// The metrics point at fonts in the context's atlas and the lists at its shared data, so both are
// let go before the context is destroyed. A null context means there is nothing to undo, and
// backendReady_ covers an Init that stopped before the backend started.
void UiRenderer::Shutdown() {
    if (!context_) return;
    FontMetrics::SetCurrent(nullptr);
    metrics_.reset();
    overlayLists_.clear();
    worldLists_.clear();
    ImGui::SetCurrentContext(context_);
    if (backendReady_) ImGui_ImplOpenGL3_Shutdown();
    backendReady_ = false;
    ImGui::DestroyContext(context_);
    context_ = nullptr;
}

// Allows a face to be enlarged by about a tenth before moving up: 42 pixels ask for 37.8 and get
// 38, while 43 ask for 38.7 and get 60. Anything too large for the list uses the biggest face,
// scaled up.
ImFont* UiRenderer::FontFor(bool bold, float pixelSize) const {
    const std::vector<ImFont*>& set = bold ? bold_ : regular_;
    for (ImFont* f : set)
        if (f->FontSize >= pixelSize * 0.9f) return f;
    return set.back();
}

ImDrawList* UiRenderer::NextList(std::vector<std::unique_ptr<ImDrawList>>& pool, std::size_t& used, bool screen) {
    // Lists are reused from frame to frame and the pool grows only when a frame needs more. The
    // shared data belongs to the current context, so that must be set first.
    if (used == pool.size()) pool.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
    ImDrawList* list = pool[used++].get();
    list->_ResetForNewFrame();
    // Our lists never use vertex offsets: the world pass draws them with plain indices.
    list->Flags &= ~ImDrawListFlags_AllowVtxOffset;
    // The reset emptied the texture and clip stacks, so both need a base entry before anything is
    // drawn; Emitter and Build then only replace it.
    list->PushTextureID(ImGui::GetIO().Fonts->TexID);
    if (screen)
        list->PushClipRectFullScreen();
    else
        list->PushClipRect(ImVec2(-1e9f, -1e9f), ImVec2(1e9f, 1e9f));
    return list;
}

void UiRenderer::Build(int width, int height, float deltaTime, const Camera* camera) {
    const auto start = std::chrono::steady_clock::now();
    stats_ = UiStats{};
    worldBatches_.clear();
    // Done before the context check, so that without a context RenderOverlay finds no lists from
    // an earlier frame.
    overlayUsed_ = worldUsed_ = 0;
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(width), float(height));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // ImGui asserts on a time step of zero, which a paused game could pass.
    io.DeltaTime = deltaTime > 1e-5f ? deltaTime : 1e-5f;
    ImGui_ImplOpenGL3_NewFrame();
    // Also refreshes the shared data, including the full-screen clip rectangle that overlay lists
    // start from.
    ImGui::NewFrame();

    const ImTextureID fontTex = io.Fonts->TexID;
    const ImVec2 white = io.Fonts->TexUvWhitePixel;
    const std::vector<UiDrawItem> items = UiTree::CollectDrawList();

    const Vector3 camPos = camera ? camera->transform()->position() : Vector3(0.0f);
    const Vector3 camForward = camera ? camera->transform()->forward() : Vector3(0, 0, 1);
    // Undoes the y negation that Emitter applies, so that the element's own matrix sees y up.
    const glm::mat3 flip(Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, 1));

    Emitter e{this, nullptr, fontTex, white, glm::mat3(1.0f), 1.0f, 0, &stats_};
    Canvas* current = nullptr;
    ImDrawList* overlayList = nullptr;
    bool overlay = true, skipCanvas = false;
    glm::mat3 targetFromCanvas(1.0f);
    float canvasPixelScale = 1.0f;
    bool clipping = false;
    Rect clip;

    auto applyClip = [&](bool wanted, const Rect& r) {
        if (!overlay) return; // world canvases are not clipped
        // Clip changes split draw commands, so neighbours with the same clip keep the one already
        // pushed.
        if (wanted == clipping && (!wanted || r == clip)) return;
        e.list->PopClipRect();
        if (wanted) {
            // The overlay mapping turns y over, so the rectangle's minimum corner lands at the
            // larger y; min and max put the corners back in order.
            Vector2 a = TransformPoint2(targetFromCanvas, r.min()), b = TransformPoint2(targetFromCanvas, r.max());
            e.list->PushClipRect(ImVec2(std::min(a.x, b.x), std::min(a.y, b.y)),
                                 ImVec2(std::max(a.x, b.x), std::max(a.y, b.y)));
        } else {
            e.list->PushClipRectFullScreen();
        }
        clipping = wanted;
        clip = r;
    };

    for (const UiDrawItem& item : items) {
        if (item.canvas != current) {
            current = item.canvas;
            overlay = current->renderMode() == RenderMode::ScreenSpaceOverlay;
            skipCanvas = false;
            clipping = false;
            if (overlay) {
                if (!overlayList) overlayList = NextList(overlayLists_, overlayUsed_, true);
                e.list = overlayList;
                // The shared overlay list may still carry the previous canvas's clip, while
                // `clipping` has just been set to false; this makes the two agree.
                e.list->PopClipRect();
                e.list->PushClipRectFullScreen();
                float k = current->scaleFactor();
                Rect r = current->rectTransform() ? current->rectTransform()->rect() : Rect();
                // Maps the canvas's lower-left corner to the bottom left of the target, with y
                // down. For a rect starting at (-400, -300), k = 2 and height 1200, that corner
                // goes to (0, 1200) and y = 300 goes to 0.
                targetFromCanvas =
                    glm::mat3(Vector3(k, 0, 0), Vector3(0, -k, 0), Vector3(-r.x * k, float(height) + r.y * k, 1));
                // The scale factor is already part of targetFromCanvas; counting it here too would
                // pick fonts that are too large.
                canvasPixelScale = 1.0f;
            } else {
                if (!camera) {
                    skipCanvas = true;
                    // Passes over this item only; skipCanvas stops the canvas's later ones.
                    continue;
                }
                e.list = NextList(worldLists_, worldUsed_, false);
                // Vertices stay in canvas units, as the model matrix in the batch places them in
                // the world.
                targetFromCanvas = glm::mat3(1.0f);
                const Transform* t = current->transform();
                Matrix4 model = t->localToWorldMatrix();
                Vector3 origin = t->position();
                float depth = glm::dot(origin - camPos, camForward);
                // Screen pixels per canvas unit near the canvas, to pick a sharp enough font.
                float unit = glm::length(Vector3(model[0]));
                float tanHalf = std::tan(camera->fieldOfView() * 0.5f * Mathf::Deg2Rad);
                // The view is 2 * tanHalf * depth units high at that distance. With a 60 degree
                // field, height 1080, depth 10 and unit 0.01, this is 10.8 / 11.55, about 0.94
                // pixels per canvas unit. At or behind the eye it settles for 1.
                canvasPixelScale = depth > 1e-3f ? unit * float(height) / (2.0f * tanHalf * depth) : 1.0f;
                worldBatches_.push_back({e.list, model, depth, GLuint(std::intptr_t(fontTex))});
            }
        }
        if (skipCanvas) continue;
        // Checked between elements, so one element still has about 17000 vertices before Room
        // refuses. A world canvas drops its remaining elements, with one warning for the
        // renderer's lifetime; an overlay goes on in a new list.
        if (e.list->VtxBuffer.Size > kListVertexBudget) {
            if (!overlay) {
                if (!warnedOverflow_)
                    Log::Warning(
                        Str("ui: world canvas ", current->name(), " has too much to draw; the rest is dropped"));
                warnedOverflow_ = true;
                continue;
            }
            e.list = overlayList = NextList(overlayLists_, overlayUsed_, true);
            // The new list starts with a full-screen clip; clearing the flag makes applyClip push
            // the current one again instead of taking it as already set.
            if (clipping) {
                clipping = false;
                applyClip(true, clip);
            }
        }
        const Graphic* g = item.graphic;
        Vector4 color = g->color() * g->tint();
        color.a *= item.group.alpha;
        if (color.a <= 0.0f) continue;
        applyClip(item.clipped, item.clip);

        // Read from right to left: turn y back up, go from element to canvas, then from canvas to
        // target. A corner at (10, 5) was written as (10, -5) and is (10, 5) again after the flip.
        e.toTarget = targetFromCanvas * item.canvasFromLocal * flip;
        glm::mat2 lin(e.toTarget);
        // The root of the area scale averages uneven stretching: 2 by 3 gives about 2.45.
        e.pixelScale = std::sqrt(std::fabs(glm::determinant(lin))) * canvasPixelScale;
        // Written as a negated test so that NaN is skipped too.
        if (!(e.pixelScale > 1e-6f)) continue; // scaled to nothing (a panel opening from 0)
        e.Begin();
        if (auto* img = dynamic_cast<const Image*>(g))
            e.ImageItem(*img, item.rect, color);
        else if (auto* txt = dynamic_cast<const Text*>(g))
            e.TextItem(*txt, item.rect, color);
        e.End();
        ++stats_.graphics;
    }
    // Ends the frame without ImGui::Render, as its own windows are not used and RenderOverlay
    // submits our lists.
    ImGui::EndFrame();
    // Texts not drawn for a while (destroyed, hidden) give their cached layouts back.
    if (++frame_ % 120 == 0)
        for (auto it = layouts_.begin(); it != layouts_.end();)
            it = frame_ - it->second.frame > 120 ? layouts_.erase(it) : std::next(it);
    // Counts only the lists used this frame; the pool may hold more from a fuller one.
    for (std::size_t i = 0; i < overlayUsed_; ++i) {
        stats_.vertices += overlayLists_[i]->VtxBuffer.Size;
        stats_.commands += overlayLists_[i]->CmdBuffer.Size;
    }
    for (std::size_t i = 0; i < worldUsed_; ++i) {
        stats_.vertices += worldLists_[i]->VtxBuffer.Size;
        stats_.commands += worldLists_[i]->CmdBuffer.Size;
    }
    stats_.drawLists = int(overlayUsed_ + worldUsed_);
    stats_.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void UiRenderer::RenderOverlay(int width, int height) {
    if (!context_ || overlayUsed_ == 0) return;
    ImGui::SetCurrentContext(context_);
    std::vector<ImDrawList*> lists;
    ImDrawData data;
    for (std::size_t i = 0; i < overlayUsed_; ++i) {
        ImDrawList* l = overlayLists_[i].get();
        // Drops a trailing command with nothing in it, so a list that was only set up ends with
        // none and is passed over.
        l->_PopUnusedDrawCmd();
        if (l->CmdBuffer.Size == 0) continue;
        lists.push_back(l);
        data.TotalVtxCount += l->VtxBuffer.Size;
        data.TotalIdxCount += l->IdxBuffer.Size;
    }
    if (lists.empty()) return;
    data.Valid = true;
    data.CmdLists = lists.data();
    data.CmdListsCount = int(lists.size());
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(float(width), float(height));
    // Overlay vertices are already in target pixels, so no further scaling applies.
    data.FramebufferScale = ImVec2(1, 1);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
}

} // namespace engine
