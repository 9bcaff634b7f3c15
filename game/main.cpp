#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runner.h"
#include "engine/render/WindowRunner.h"
#include "engine/ui/PressScript.h"
#include "game/ui/AutoPlayer.h"
#include "game/world/StoreAudit.h"
#include "scenes/Scenes.h"
#include "sdk/RemoteConfig.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::RunnerOptions options;
    std::string error;
    // The remote-configuration stand-in takes its own --remote-config PATH and the scripted player
    // its --days N before the engine's options.
    const std::string usage = engine::RunnerUsage("petshop") +
                              "  --days N       with --scene Autoplay: quit once the player has begun N new days\n";
    if (!sdk::RemoteConfig::TakeCommandLineOption(args, error) || !Tovanix::AutoPlayer::TakeCommandLineOption(args, error) ||
        !engine::ParseRunnerOptions(args, options, error)) {
        std::fprintf(stderr, "petshop: %s\n%s", error.c_str(), usage.c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", usage.c_str());
        return 0;
    }
    Tovanix::AutoPlayer::runClockWhenHeadless = options.headless;
    scenes::RegisterAll();
    if (options.scene.empty()) options.scene = scenes::FirstScene();
    scenes::StartDirectly(options.scene);
    engine::PressScript::Attach(options);
    // A played run ends with 1 when a store check failed and 3 when the player got stuck; a refused
    // scripted press keeps its own status.
    options.finish = [pressed = options.finish] {
        if (int code = pressed ? pressed() : 0; code != 0) return code;
        if (Tovanix::StoreAudit* audit = Tovanix::StoreAudit::ins; audit && audit->ExitStatus() != 0) return 1;
        if (Tovanix::AutoPlayer* player = Tovanix::AutoPlayer::ins; player && player->stuck) return 3;
        return 0;
    };
    engine::Application::SetTargetFrameRate(60);
    if (options.headless) return engine::RunHeadless(options);
    return engine::RunWindowed(options);
}
