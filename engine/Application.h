#pragma once
#include <string>

namespace engine {

// Process-level facts the game asks of its engine.
class Application {
public:
    static int targetFrameRate(); // -1: as fast as the display allows
    static void SetTargetFrameRate(int fps);
    static const std::string& identifier();
    static void SetIdentifier(std::string id);
    static bool isHeadless();
    static void SetHeadless(bool headless);
    static std::string persistentDataPath();
    // Ends the frame loop after the current frame.
    static void Quit();
};

} // namespace engine
