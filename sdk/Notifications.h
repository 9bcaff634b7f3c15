#pragma once
// Stand-in for the local-notification service: cancel all, register a channel, schedule a
// notification at a local date-time on a channel. The current set is kept as a JSON file,
// "notifications.json" in the data directory, rewritten at each change and read back when a new
// process first touches it, the way the device keeps pending notifications across launches:
//   {"channels":[{"id":..,"name":..,"description":..,"importance":3}],
//    "scheduled":[{"id":1,"channel":..,"title":..,"text":..,"fire_time":"2024-05-01T12:00:00.000"}]}
// Main thread only; nothing is answered, so nothing goes through the pump.
#include "engine/WallClock.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sdk {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3; // 0 none .. 4 high; 3 is the default importance
    bool operator==(const NotificationChannel&) const = default;
};

struct ScheduledNotification {
    int id = 0;
    std::string channelId;
    std::string title;
    std::string text;
    engine::DateTime fireTime; // local
};

class Notifications {
public:
    static constexpr const char* kFileName = "notifications.json";

    static void CancelAll();
    static void RegisterChannel(const NotificationChannel& channel);
    // The notification's id, or 0 when refused (no such channel; logged).
    static int Schedule(const std::string& title, const std::string& text, engine::DateTime fireTime,
                        const std::string& channelId);

    static std::vector<ScheduledNotification> Scheduled();
    static std::vector<NotificationChannel> Channels();
    static std::filesystem::path FilePath();

    // Forgets the in-memory copy (the file stays): the next call reads the file again, as a new
    // process would.
    static void Reset();
};

} // namespace sdk
