/*
 * Runs an engine in a data directory of its own, so that tests can step it, restart it or drop it.
 * The constructor settles the directory, then Start sets the data path, preference store and
 * random seeds before it builds the engine. Stop destroys the engine first, while the store is
 * still open. Restart and Crash differ only in whether that store is flushed.
 */
#include "engine/Harness.h"

#include "engine/DataPaths.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"

#include <random>
#include <unistd.h>

namespace engine {

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options) : options_(std::move(options)) {
    if (options_.dataDir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "petshop-test-XXXXXX").string();
        if (char* made = mkdtemp(tmpl.data())) {
            dataDir_ = made;
            ownsDir_ = true;
        }
    } else {
        dataDir_ = options_.dataDir;
        std::filesystem::create_directories(dataDir_);
    }
    Start();
}

Harness::~Harness() {
    Stop(false);
    // A directory the caller named in the options is left in place.
    if (ownsDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

void Harness::Start() {
    DataPaths::SetOverride(dataDir_);
    PlayerPrefs::Open(dataDir_ / "prefs.db");
    if (options_.seed) {
        Random::InitState(*options_.seed);
        // Seeded anew on each Start, so a restarted engine gets the same seed sequence; copies of
        // the callback share this one generator.
        auto stream = std::make_shared<std::mt19937>(*options_.seed);
        Random::SetNewGeneratorSeeds([stream] { return std::uint32_t((*stream)()); });
    }
    engine_ = std::make_unique<Engine>();
}

void Harness::Stop(bool flush) {
    engine_.reset();
    PlayerPrefs::Close(flush);
    Random::SetNewGeneratorSeeds(nullptr);
}

Scene* Harness::Load(const std::string& sceneName) { return engine_->LoadSceneNow(sceneName); }

void Harness::Frames(int n) { engine_->RunFrames(n, options_.frameStep); }

void Harness::Seconds(double s) { engine_->RunSeconds(s, options_.frameStep); }

void Harness::Restart() {
    Stop(true);
    Start();
}

void Harness::Crash() {
    Stop(false);
    Start();
}

} // namespace engine
