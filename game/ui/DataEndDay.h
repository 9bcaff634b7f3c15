#pragma once
#include "engine/JsonRecord.h"

namespace Tovanix {

// The running report of one game day; a fresh record has every sum at 0.
struct DataEndDay {
    float day = 0.0f; // 0-based day index, filled by the report
    int satisfiedCustomers = 0;
    float income = 0.0f;
    float supplyCosts = 0.0f;
    float otherCosts = 0.0f; // the day's tax
    float totalProfit = 0.0f;
    float balance = 0.0f; // never written; kept for the saved form

    JSON_FIELDS(day, satisfiedCustomers, income, supplyCosts, otherCosts, totalProfit, balance)
};

} // namespace Tovanix
