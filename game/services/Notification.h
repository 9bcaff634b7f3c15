#pragma once
// Schedules the local reminders that call the player back to the shop. The start-up sequence
// switches this object on once per launch; when it starts it cancels every pending reminder and
// schedules a fresh set from the current local time: today at 12:00 when started before 09:00, else
// today at 21:00 when started before 18:00, then 12:00 and 21:00 on each of the next 7 days and on
// the 14th and 28th day from today (19 at most, 18 from 18:00 on).
#include "engine/Component.h"
#include "engine/WallClock.h"

class Notification : public engine::Component {
    ENGINE_COMPONENT(Notification)

    static constexpr const char* kChannelId = "channel_id";
    static constexpr const char* kChannelName = "Notifications Channel";
    static constexpr const char* kChannelDescription = "Reminder notifications";
    static constexpr int kImportanceDefault = 3;

    void Start() override;

    // One reminder at `datetime` (local) with a title and text drawn from the three pairs.
    void InitNotification(engine::DateTime datetime);
};
