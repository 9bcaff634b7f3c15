#pragma once
// Draws the retained UI trees with ImGui draw lists: the ImGui context is only a draw-list
// builder with a font atlas, and its GL backend submits the overlay lists. World canvases get
// lists of their own, built in canvas space, that the scene pass draws with depth.
#include "engine/Math.h"
#include "engine/render/GlUtil.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiTree.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace engine {

class Camera;
class Image;
class Text;

// Glyph advances and line heights of the atlas's fonts, for the UI's text layout.
class AtlasFontMetrics final : public FontMetrics {
public:
    AtlasFontMetrics(const ImFont* regular, const ImFont* bold) : regular_(regular), bold_(bold) {}
    float Advance(char32_t codepoint, float size, bool bold) const override;
    float LineHeight(float size) const override;
    // From the baseline up, for a text of `size`.
    float Ascent(float size) const;

private:
    const ImFont* regular_;
    const ImFont* bold_;
};

struct UiStats {
    int graphics = 0; // drawn this frame
    int glyphs = 0;
    int vertices = 0;
    int drawLists = 0;
    int commands = 0;   // draw commands: one per change of texture or clip
    int dropped = 0;    // shapes that did not fit a draw list's 16-bit indices
    double buildMs = 0; // walking the trees and filling the draw lists
};

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Makes the ImGui context, loads DejaVu Sans at a few sizes (the default ImGui font when the
    // file is missing) and hands the text layout its metrics.
    bool Init(const GlInfo& gl, TextureCache* textures);
    void Shutdown();

    // Builds this frame's draw data for a framebuffer of `width` x `height` pixels; `camera`
    // places the world canvases (none without it).
    void Build(int width, int height, float deltaTime, const Camera* camera);
    const std::vector<WorldUiBatch>& worldBatches() const { return worldBatches_; }
    // Submits the overlay canvases over whatever is in the framebuffer.
    void RenderOverlay(int width, int height);

    const UiStats& stats() const { return stats_; }

private:
    struct Emitter;
    ImFont* FontFor(bool bold, float pixelSize) const;
    const TextLayout& LayoutFor(const Text& text, const Rect& rect);
    ImDrawList* NextList(std::vector<std::unique_ptr<ImDrawList>>& pool, std::size_t& used, bool screen);

    GlInfo gl_;
    TextureCache* textures_ = nullptr;
    ImGuiContext* context_ = nullptr;
    bool backendReady_ = false;
    std::vector<ImFont*> regular_, bold_; // ascending sizes
    std::shared_ptr<AtlasFontMetrics> metrics_;
    std::vector<std::unique_ptr<ImDrawList>> overlayLists_, worldLists_;
    std::size_t overlayUsed_ = 0, worldUsed_ = 0;
    std::vector<WorldUiBatch> worldBatches_;
    UiStats stats_;
    bool warnedOverflow_ = false;

    // Keyed by address, but only the inputs decide whether an entry still holds: a new text
    // at a reused address simply misses.
    struct CachedLayout {
        std::string text;
        Rect rect;
        int fontSize = 0;
        bool bold = false, wrap = false, rich = false, valid = false;
        TextAnchor alignment = TextAnchor::UpperLeft;
        float lineSpacing = 0;
        TextLayout layout;
        std::int64_t frame = 0;
    };
    std::unordered_map<const Text*, CachedLayout> layouts_;
    std::int64_t frame_ = 0;
};

} // namespace engine
