/*
 * Replaces the pending local notifications with a new batch when the component starts. Start works
 * out the moments and hands them one by one to InitNotification, which draws a text and schedules
 * it on the channel registered beforehand.
 */
#include "game/services/Notification.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "sdk/Notifications.h"

namespace {

struct Reminder {
    const char* title;
    const char* text;
};

// The heart of the first text is followed by two variation selectors, as the texts were written.
const Reminder kReminders[] = {
    {"The new day has come", "Let's open the store \u2764\uFE0F\uFE0F"},
    {"Moew moew\U0001F4A7", "These pets are so cute \U0001F60D"},
    {"Ding! Ding! Ding!", "The Customers are waiting\U0001F911\U0001F911"},
};

constexpr int kLaterDays[] = {1, 2, 3, 4, 5, 6, 7, 14, 28};

} // namespace

void Notification::Start() {
    sdk::Notifications::CancelAll();
    sdk::Notifications::RegisterChannel({kChannelId, kChannelName, kChannelDescription, kImportanceDefault});

    const engine::DateTime now = engine::WallClock::LocalNow();
    const engine::DateTime today = now.Date();
    const engine::DateTime noon = today.AddHours(12);
    const engine::DateTime evening = today.AddHours(21);
    const int h = now.Hour();
    // Only whole hours count: at 08:59 h is 8 and 12 - 8 = 4, so noon is taken; at 09:00 the
    // difference is 3 and evening is tested instead.
    if (12 - h > 3)
        InitNotification(noon);
    else if (21 - h > 3)
        InitNotification(evening);

    for (int d : kLaterDays) {
        InitNotification(today.AddDays(d).AddHours(12));
        InitNotification(today.AddDays(d).AddHours(21));
    }
}

void Notification::InitNotification(engine::DateTime datetime) {
    // r - 1 indexes kReminders, so r must stay within 1 to 3; a further pair needs a higher bound
    // here too.
    const int r = engine::Random::Range(1, 4);
    const Reminder& pick = kReminders[r - 1];
    if (sdk::Notifications::Schedule(pick.title, pick.text, datetime, kChannelId) == 0)
        engine::Log::Warning(engine::Str("reminder for ", datetime.ToIsoString(), " not scheduled"));
}
