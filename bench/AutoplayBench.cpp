// The scripted player's busiest day, headless and as fast as it runs: a first start on a fresh data
// directory, the tutorial, then whole days. Every frame is timed; the day with the most customers
// served gives the figures: median and 99th percentile frame, the ratio of game time to wall time,
// and (from a second, profiled play of the same seed, in a fresh process of its own so that the
// game starts from the same state) the top five costs of a frame. After those days one more is
// played at the game's own cap: the customer boost on (twice the customers, the mascot out) and
// both staff on duty from its morning, as a player who paid for them would have it.
//
//   autoplay_bench [--days N (4)] [--seed S (1)] [--top N (5)] [--no-profile] [--no-cap]
//   autoplay_bench --profiled ...   the profiled play alone
//
// A program of its own: frames of a game played once, not a loop repeated.
#include "bench/JsonLine.h"
#include "engine/FrameProfile.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/WallClock.h"
#include "game/people/BtnStaff.h"
#include "game/people/NPC.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCSalesperson.h"
#include "game/ui/AutoPlayer.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/StoreAudit.h"
#include "scenes/Scenes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Tovanix::AutoPlayer;
using Tovanix::GameController;
using Tovanix::InforNewDay;

struct Options {
    int days = 4;
    unsigned seed = 1;
    std::size_t top = 5;
    bool profile = true;
    bool profiledOnly = false;
    bool capDay = true;
};

// What one game day looked like.
struct Day {
    int index = -1;           // the day counter's index (0-based)
    int served = 0;           // customers the day's record counts
    int peakCustomers = 0;    // in the store at once
    int peakPedestrians = 0;
    int staff = 0;            // staff at work at once
    bool atCap = false;       // the day played at the game's cap
    int customerCap = 0;      // the highest the customer cap stood
    std::vector<double> frameMs;
    double gameSeconds = 0.0; // scaled time the frames advanced
    double wallSeconds = 0.0;
    std::vector<engine::FrameProfile::Cost> costs; // the profiled play only
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

bool Active(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

// Plays `days` whole days from a fresh data directory; one record per day the counter showed.
// Profiled: the frame profile runs and each day keeps its costs.
std::map<int, Day> Play(const Options& o, bool profiled, std::string& problem) {
    engine::Harness::Options ho;
    ho.seed = o.seed;
    ho.frameStep = 1.0f / 60.0f;
    std::map<int, Day> days;
    // A fixed local date: the offline gifts and the day's offers come out the same every run.
    engine::WallClock::SetSource(
        std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0));
    engine::Harness h(ho);
    h.Load("Autoplay");
    AutoPlayer* player = engine::FindObjectOfType<AutoPlayer>();
    if (!player) {
        problem = "the Autoplay scene has no AutoPlayer";
        return days;
    }
    player->daysToPlay = 0; // the bench stops it
    engine::FrameProfile::Reset();
    engine::FrameProfile::SetEnabled(profiled);
    int current = -1;
    int daysEnded = 0;
    auto finishDay = [&](Day& d) {
        if (profiled) d.costs = engine::FrameProfile::Costs();
        engine::FrameProfile::Reset();
    };
    // A day runs a few game minutes (the player gives up on one after 15) and the tutorial up to
    // an hour and a half: far beyond that, a player that no longer ends days is stopped.
    const std::int64_t frameLimit = (std::int64_t(2 * 3600) + std::int64_t(o.days + 1) * 900) * 60;
    for (std::int64_t frame = 0; frame < frameLimit; ++frame) {
        if (player->stuck) {
            problem = "the player got stuck";
            break;
        }
        // Days ended by the day counter (the tutorial's included), then the day at the cap.
        const int wanted = o.days + (o.capDay ? 1 : 0);
        if (daysEnded >= wanted || h.engine().quitRequested()) break;
        const double gameBefore = engine::Time::time();
        const auto t0 = Clock::now();
        h.Frames(1);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();

        InforNewDay* clock = InforNewDay::ins;
        GameController* gc = GameController::ins;
        const int index = clock ? clock->indexNewDay : -1;
        if (index != current) {
            if (days.count(current)) {
                finishDay(days[current]);
                ++daysEnded;
            }
            current = index;
            days[current].index = current;
            if (o.capDay && daysEnded == o.days && gc) {
                gc->OnClickX2CustomerNPC();
                Tovanix::BtnStaff::HireCashier(0, 0);
                Tovanix::BtnStaff::HireCleaner(1, 0);
                days[current].atCap = true;
            }
        }
        Day& d = days[current];
        d.frameMs.push_back(wall * 1e3);
        d.wallSeconds += wall;
        d.gameSeconds += engine::Time::time() - gameBefore;
        if (gc) {
            d.served = std::max(d.served, gc->dataEndDay.satisfiedCustomers);
            d.customerCap = std::max(d.customerCap, gc->numberNPCMax);
            const int staff = int(Active(gc->npcSalesperson.Get())) + int(Active(gc->npcCleaningStaff.Get()));
            d.staff = std::max(d.staff, staff);
        }
        if (frame % 30 == 0) {
            int customers = 0, pedestrians = 0;
            for (Tovanix::NPC* npc : engine::FindObjectsOfType<Tovanix::NPC>())
                ++(npc->isPedestrian ? pedestrians : customers);
            d.peakCustomers = std::max(d.peakCustomers, customers);
            d.peakPedestrians = std::max(d.peakPedestrians, pedestrians);
        }
    }
    if (days.count(current)) finishDay(days[current]);
    engine::FrameProfile::SetEnabled(false);
    if (Tovanix::StoreAudit::ins && !Tovanix::StoreAudit::ins->failures.empty())
        problem = "the audit failed: " + Tovanix::StoreAudit::ins->failures.front();
    return days;
}

// The day with the most customers served, among the days played whole (the first holds the
// tutorial, the last may be cut short), the day at the cap aside.
const Day* Busiest(const std::map<int, Day>& days) {
    const Day* best = nullptr;
    for (const auto& [index, d] : days) {
        if (index < 0 || d.atCap || d.frameMs.size() < 600) continue;
        if (!best || d.served > best->served || (d.served == best->served && d.peakCustomers > best->peakCustomers))
            best = &d;
    }
    return best;
}

const Day* CapDay(const std::map<int, Day>& days) {
    for (const auto& [index, d] : days)
        if (d.atCap && d.frameMs.size() >= 600) return &d;
    return nullptr;
}

// The day's frame figures, as text and as one JSON line named `bench`.
void PrintDay(const char* what, const char* bench, const Day& d, const std::string& problem) {
    const double median = Percentile(d.frameMs, 0.5), p99 = Percentile(d.frameMs, 0.99);
    const double maxMs = Percentile(d.frameMs, 1.0);
    const double ratio = d.wallSeconds > 0 ? d.gameSeconds / d.wallSeconds : 0.0;
    std::printf("%s: day %d, %d customers served, peak %d customers (cap %d) and %d pedestrians, %d staff; %zu frames, "
                "median %.3f ms, p99 %.3f ms, max %.3f ms, game time %.0fx wall time (goal: median <= 0.25 ms, "
                "p99 <= 1 ms)\n",
                what, d.index + 1, d.served, d.peakCustomers, d.customerCap, d.peakPedestrians, d.staff,
                d.frameMs.size(), median, p99, maxMs, ratio);
    std::fflush(stdout);
    bench::PrintJsonLine(std::cout, bench, "ms",
                         {{"day", d.index + 1},
                          {"served", d.served},
                          {"peak_customers", d.peakCustomers},
                          {"customer_cap", d.customerCap},
                          {"peak_pedestrians", d.peakPedestrians},
                          {"staff", d.staff},
                          {"frames", double(d.frameMs.size())},
                          {"median_ms", median},
                          {"p99_ms", p99},
                          {"max_ms", maxMs},
                          {"game_per_wall", ratio}},
                         problem);
    std::cout.flush();
}

void PrintCosts(const char* what, const char* bench, const Day& d, std::size_t top) {
    std::printf("top %zu costs of a frame, %s (day %d; profiled, so the frame's median is %.3f ms with the timers):\n",
                top, what, d.index + 1, Percentile(d.frameMs, 0.5));
    const std::size_t n = std::min(top, d.costs.size());
    for (const auto& c : d.costs)
        if (c.name == "Profiler timers (estimated)")
            std::printf("  (%.0f timers a frame, costing %.2f us of it)\n", double(c.calls) / double(d.frameMs.size()),
                        c.meanUs);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& c = d.costs[i];
        std::printf("  %zu. %-40s %8.2f us  %5.1f%%  %6.2f calls\n", i + 1, c.name.c_str(), c.meanUs, c.share * 100.0,
                    double(c.calls) / double(d.frameMs.size()));
    }
    std::fflush(stdout);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& c = d.costs[i];
        bench::PrintJsonLine(std::cout, std::string(bench) + "/cost/" + c.name, "us",
                             {{"day", d.index + 1},
                              {"rank", double(i + 1)},
                              {"mean_us", c.meanUs},
                              {"share", c.share},
                              {"calls_per_frame", double(c.calls) / double(d.frameMs.size())}});
    }
    std::cout.flush();
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--days") o.days = std::max(1, std::atoi(next()));
        else if (a == "--seed") o.seed = unsigned(std::strtoul(next(), nullptr, 10));
        else if (a == "--top") o.top = std::size_t(std::max(1, std::atoi(next())));
        else if (a == "--no-profile") o.profile = false;
        else if (a == "--no-cap") o.capDay = false;
        else if (a == "--profiled") o.profiledOnly = true;
        else {
            std::fprintf(stderr, "usage: %s [--days N] [--seed S] [--top N] [--no-profile] [--no-cap]\n", argv[0]);
            return 2;
        }
    }
    scenes::RegisterAll();
    engine::Log::SetStderrEnabled(false);

    std::string problem;
    const auto t0 = Clock::now();
    const std::map<int, Day> days = Play(o, o.profiledOnly, problem);
    const double playSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const Day* busiest = Busiest(days);
    const Day* cap = CapDay(days);
    if (o.profiledOnly) {
        if (busiest) PrintCosts("the busiest day", "AutoplayBusiestDay", *busiest, o.top);
        if (cap) PrintCosts("at the cap", "AutoplayCapDay", *cap, o.top);
        if (!problem.empty()) std::printf("profiled play: %s\n", problem.c_str());
        return busiest && problem.empty() ? 0 : 1;
    }
    if (!busiest) {
        std::printf("autoplay bench: no whole day was played%s%s\n", problem.empty() ? "" : ": ", problem.c_str());
        bench::PrintJsonLine(std::cout, "AutoplayBusiestDay", "ms", {}, problem.empty() ? "no whole day" : problem);
        return 1;
    }

    for (const auto& [index, d] : days)
        std::printf("day %d%s: %zu frames, %d served, peak %d customers and %d pedestrians (cap %d), %d staff, "
                    "median %.3f ms, p99 %.3f ms, %.0fx real time\n",
                    index + 1, d.atCap ? " (at the cap)" : "", d.frameMs.size(), d.served, d.peakCustomers,
                    d.peakPedestrians, d.customerCap, d.staff, Percentile(d.frameMs, 0.5), Percentile(d.frameMs, 0.99),
                    d.wallSeconds > 0 ? d.gameSeconds / d.wallSeconds : 0.0);
    std::printf("%zu days played in %.1f s\n", days.size(), playSeconds);
    PrintDay("busiest day", "AutoplayBusiestDay", *busiest, problem);
    if (cap) PrintDay("at the game's cap", "AutoplayCapDay", *cap, problem);
    else if (o.capDay) std::printf("the day at the cap was not played whole\n");

    int code = problem.empty() ? 0 : 1;
    if (!problem.empty()) std::printf("autoplay bench: %s\n", problem.c_str());
    if (o.profile) {
        // The same seed plays the same game: the same days, now profiled.
        std::error_code ec;
        const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        const std::string program = ec ? std::string(argv[0]) : self;
        std::string command = "'" + program + "' --profiled --days " + std::to_string(o.days) + " --seed " +
                              std::to_string(o.seed) + " --top " + std::to_string(o.top);
        if (!o.capDay) command += " --no-cap";
        std::fflush(stdout);
        if (std::system(command.c_str()) != 0) code = 1;
    }
    return code;
}
