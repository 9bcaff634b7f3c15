/*
 * Reads the framebuffer back from GL, saves pixels as PNG files and picks unused names for them.
 * Pixels go from ReadFramebuffer to WritePng with the same width and height, as the buffer carries
 * no size of its own, and NextScreenshotPath supplies a path.
 */
#include "engine/render/Screenshot.h"

#include "engine/DataPaths.h"
#include "engine/Log.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>
#include <ctime>
#include <filesystem>

namespace engine {

std::vector<std::uint8_t> ReadFramebuffer(int width, int height) {
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4u);
    if (rgba.empty()) return rgba;
    // The flip below takes rows of exactly width * 4 bytes; a pack alignment of 8 would pad odd
    // widths.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first.
    const std::size_t row = std::size_t(width) * 4u;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from both ends inwards: with height 5, rows 0 and 4, then 1 and 3, while row 2
    // stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + std::size_t(y) * row;
        std::uint8_t* b = rgba.data() + std::size_t(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width < 1 || height < 1 || rgba.size() < std::size_t(width) * std::size_t(height) * 4u) {
        Log::Error(Str("screenshot: nothing to write to ", path));
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure here is left to the write below, which then fails and logs it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error(Str("screenshot: cannot write ", path));
        return false;
    }
    Log::Info(Str("screenshot: ", path, " (", width, "x", height, ")"));
    return true;
}

std::string NextScreenshotPath() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = std::string("screenshot-") + stamp;
    std::filesystem::path dir = DataPaths::Directory();
    std::filesystem::path p = dir / (base + ".png");
    // The name is not reserved, so write the file before asking for another.
    for (int n = 2; std::filesystem::exists(p); ++n) p = dir / (base + "-" + std::to_string(n) + ".png");
    return p.string();
}

} // namespace engine
