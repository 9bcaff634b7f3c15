#pragma once
// The game's own progress events. Each does nothing until analytics has started: events of the first
// seconds of a first start are lost, not queued.
class GameProgressEvents {
public:
    GameProgressEvents() = delete;

    // "number_customer " + numberCustomer, with "day" = "day_" + day (day: 0-based index of the
    // day that ended).
    static void LogCustomerInDay(int day, int numberCustomer);
    // "checkpoint_day_" + day, then "day_passed" with "day" and "day_str".
    static void LogUserPassedDay(int day);
    // "checkpoint_Tut_" + tut, then "Tut_passed" with "Tut" and "Tut_str".
    static void LogUserPassedTutorial(int tut);
};
