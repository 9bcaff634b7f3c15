#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runner.h"
#include "scenes/Scenes.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::RunnerOptions options;
    std::string error;
    if (!engine::ParseRunnerOptions(args, options, error)) {
        std::fprintf(stderr, "petshop: %s\n%s", error.c_str(), engine::RunnerUsage("petshop").c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", engine::RunnerUsage("petshop").c_str());
        return 0;
    }
    scenes::RegisterAll();
    if (options.scene.empty()) options.scene = scenes::FirstScene();
    engine::Application::SetTargetFrameRate(60);
    if (!options.headless) {
        // The window arrives with the renderer; until then the game runs its loop headless.
        engine::Log::Info("no window yet: running the headless loop for 10 s");
        if (!options.seconds && !options.frames) options.seconds = 10.0;
    }
    return engine::RunHeadless(options);
}
