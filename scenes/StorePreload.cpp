#include "scenes/StorePreload.h"

#include "engine/model/Model.h"
#include "scenes/SceneKit.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace scenes {
namespace {

namespace fs = std::filesystem;

struct Preload {
    std::mutex mutex;
    std::vector<std::thread> threads;
    bool started = false;
    std::atomic<bool> painted = false;

    ~Preload() { Join(); } // a run that never built its scene still lets them finish
    void Join() {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        threads.clear();
    }
};

Preload& State() {
    static Preload preload;
    return preload;
}

} // namespace

void PreloadStore() {
    // The cache's own root first, so it outlives the threads at exit.
    const fs::path root = engine::Model::assetRoot();
    Preload& p = State();
    std::lock_guard lock(p.mutex);
    if (p.started) return;
    p.started = true;

    // Biggest first, so the threads finish together. Names as the builders give them: the cache is keyed by path.
    std::vector<std::pair<std::uintmax_t, fs::path>> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / "models", ec)) {
        if (e.path().extension() != ".glb" || !e.is_regular_file(ec)) continue;
        found.emplace_back(e.file_size(ec), fs::path("models") / e.path().filename());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    auto files = std::make_shared<std::vector<fs::path>>();
    for (auto& f : found) files->push_back(std::move(f.second));

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min<std::size_t>({4, cores > 1 ? cores - 1 : 1, files->size()});
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    try {
        // The kit paints each of its images on a thread of its own.
        p.threads.emplace_back([&painted = p.painted] {
            kit::RegisterSprites();
            painted = true;
        });
        for (std::size_t i = 0; i < count; ++i)
            p.threads.emplace_back([files, next] {
                for (std::size_t k; (k = next->fetch_add(1)) < files->size();) engine::Model::Load((*files)[k]);
            });
    } catch (const std::system_error&) {
        // No more threads to be had: the ones running take the rest, or the builders do what is left.
    }
}

bool AwaitPreload() {
    Preload& p = State();
    std::lock_guard lock(p.mutex);
    p.Join();
    return p.painted;
}

} // namespace scenes
