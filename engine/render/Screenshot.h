#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The current framebuffer (the back buffer, before it is swapped) as RGBA rows from the top,
// fully opaque.
std::vector<std::uint8_t> ReadFramebuffer(int width, int height);
// False (logged) when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
// A fresh file name in the data directory: screenshot-YYYYMMDD-HHMMSS[-n].png.
std::string NextScreenshotPath();

} // namespace engine
