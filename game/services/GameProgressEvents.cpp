/*
 * Turns the numbers of a progress event into analytics events that carry them as text in the name
 * or the parameters. Each logger asks one shared check whether analytics is up, returns at once if
 * it is not, and otherwise builds its strings and hands them straight to the SDK.
 */
#include "game/services/GameProgressEvents.h"

#include "game/services/AnalyticsManager.h"
#include "sdk/Analytics.h"

#include <string>

namespace {

// Both halves are needed: the manager may not exist yet, or may exist before its set-up has
// finished.
bool AnalyticsReady() {
    AnalyticsManager* a = AnalyticsManager::instance.load();
    return a && a->analyticsInitialized;
}

} // namespace

void GameProgressEvents::LogCustomerInDay(int day, int numberCustomer) {
    if (!AnalyticsReady()) return;
    sdk::Analytics::LogEvent("number_customer " + std::to_string(numberCustomer),
                             {{"day", "day_" + std::to_string(day)}});
}

void GameProgressEvents::LogUserPassedDay(int day) {
    if (!AnalyticsReady()) return;
    const std::string d = std::to_string(day);
    // Day 3 sends checkpoint_day_3, then day_passed with day = 3 and day_str = day_3.
    sdk::Analytics::LogEvent("checkpoint_day_" + d);
    sdk::Analytics::LogEvent("day_passed", {{"day", d}, {"day_str", "day_" + d}});
}

void GameProgressEvents::LogUserPassedTutorial(int tut) {
    if (!AnalyticsReady()) return;
    const std::string t = std::to_string(tut);
    sdk::Analytics::LogEvent("checkpoint_Tut_" + t);
    sdk::Analytics::LogEvent("Tut_passed", {{"Tut", t}, {"Tut_str", "Tut_" + t}});
}
