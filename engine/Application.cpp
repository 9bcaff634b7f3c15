/*
 * Holds process-wide settings in one static built on first use, which the accessors read and write
 * directly. The data path and Quit go to DataPaths and the engine instead, so Quit needs a current
 * engine.
 */
#include "engine/Application.h"

#include "engine/DataPaths.h"
#include "engine/Engine.h"

namespace engine {
namespace {
struct AppState {
    int targetFrameRate = -1;
    std::string identifier = "com.tovanix.petshop";
    bool headless = true;
};
AppState& S() {
    static AppState s;
    return s;
}
} // namespace

int Application::targetFrameRate() { return S().targetFrameRate; }
// Zero and negative rates collapse to -1, so 0 and -30 both read back as -1.
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps <= 0 ? -1 : fps; }
const std::string& Application::identifier() { return S().identifier; }
void Application::SetIdentifier(std::string id) { S().identifier = std::move(id); }
bool Application::isHeadless() { return S().headless; }
void Application::SetHeadless(bool headless) { S().headless = headless; }
std::string Application::persistentDataPath() { return DataPaths::Directory().string(); }
void Application::Quit() { Engine::Current()->RequestQuit(); }

} // namespace engine
