#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runner.h"
#include "engine/render/WindowRunner.h"
#include "engine/ui/PressScript.h"
#include "scenes/Scenes.h"
#include "sdk/RemoteConfig.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::RunnerOptions options;
    std::string error;
    // The remote-configuration stand-in takes its own --remote-config PATH before the engine's options.
    if (!sdk::RemoteConfig::TakeCommandLineOption(args, error) || !engine::ParseRunnerOptions(args, options, error)) {
        std::fprintf(stderr, "petshop: %s\n%s", error.c_str(), engine::RunnerUsage("petshop").c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", engine::RunnerUsage("petshop").c_str());
        return 0;
    }
    scenes::RegisterAll();
    if (options.scene.empty()) options.scene = scenes::FirstScene();
    scenes::StartDirectly(options.scene);
    engine::PressScript::Attach(options);
    engine::Application::SetTargetFrameRate(60);
    if (options.headless) return engine::RunHeadless(options);
    return engine::RunWindowed(options);
}
