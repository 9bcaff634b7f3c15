/*
 * Keeps notification channels and scheduled notifications in memory, mirrored to one JSON file in
 * the data folder. Public calls that need the lists go through Current, which reads the file on
 * first use and again whenever the data path has changed. Calls that change something then write
 * the whole document back at once, so memory and file are meant to move together. A channel has to
 * be registered before anything can be scheduled on it.
 */
#include "sdk/Notifications.h"

#include "engine/DataPaths.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace sdk {
namespace {

using nlohmann::json;

struct State {
    bool loaded = false;
    std::filesystem::path loadedFrom;
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledNotification> scheduled;
    int nextId = 1;
};

State& S() {
    static State s;
    return s;
}

// Replaces the whole state. The path is recorded before the file is looked for, so a missing or
// unreadable file gives an empty state that counts as loaded and can be written later.
void Load(State& s, const std::filesystem::path& path) {
    s = State{};
    s.loaded = true;
    s.loadedFrom = path;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // catches.
    json j = json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Warning(engine::Str("notifications: ", path.string(), " is unreadable; starting empty"));
        return;
    }
    // A missing id or a wrongly typed field throws and ends the reading; entries already pushed
    // stay. Channels come first, so a bad channel also leaves the scheduled list unread.
    try {
        for (const auto& c : j.value("channels", json::array()))
            s.channels.push_back({c.at("id").get<std::string>(), c.value("name", ""), c.value("description", ""),
                                  c.value("importance", 3)});
        for (const auto& n : j.value("scheduled", json::array())) {
            auto when = engine::DateTime::ParseIso(n.at("fire_time").get<std::string>());
            // An unparsable time drops this entry alone and the loop goes on.
            if (!when) continue;
            ScheduledNotification sn{n.at("id").get<int>(), n.value("channel", ""), n.value("title", ""),
                                     n.value("text", ""), *when};
            // Keeps new ids above those read: entries 4 and 2 give a nextId of 5.
            s.nextId = std::max(s.nextId, sn.id + 1);
            s.scheduled.push_back(std::move(sn));
        }
    } catch (const std::exception& e) {
        engine::Log::Warning(engine::Str("notifications: ", path.string(), " has a bad entry (", e.what(),
                                         "); keeping what was read"));
    }
}

State& Current() {
    State& s = S();
    const auto path = engine::DataPaths::File(Notifications::kFileName);
    if (!s.loaded || s.loadedFrom != path) Load(s, path);
    return s;
}

void Write(const State& s) {
    json channels = json::array();
    for (const auto& c : s.channels)
        channels.push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
    json scheduled = json::array();
    for (const auto& n : s.scheduled)
        scheduled.push_back({{"id", n.id}, {"channel", n.channelId}, {"title", n.title}, {"text", n.text},
                             {"fire_time", n.fireTime.ToIsoString()}});
    const json doc{{"channels", std::move(channels)}, {"scheduled", std::move(scheduled)}};
    // Written aside and renamed over, so a crash never leaves half a file.
    const auto tmp = std::filesystem::path(s.loadedFrom.string() + ".tmp");
    {
        // The inner scope closes the stream before the rename, so buffered text is flushed and the
        // file is no longer open when it is moved.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << doc.dump(4) << '\n';
        if (!out) {
            engine::Log::Error(engine::Str("notifications: cannot write ", tmp.string()));
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, s.loadedFrom, ec);
    if (ec) engine::Log::Error(engine::Str("notifications: cannot replace ", s.loadedFrom.string(), ": ", ec.message()));
}

} // namespace

// Channels and nextId are kept: if ids 1 to 3 are cancelled, the next one scheduled in this loaded
// state gets 4.
void Notifications::CancelAll() {
    State& s = Current();
    s.scheduled.clear();
    Write(s);
}

// The id is the key: registering a known one overwrites its entry in place instead of adding a
// duplicate.
void Notifications::RegisterChannel(const NotificationChannel& channel) {
    State& s = Current();
    for (auto& c : s.channels) {
        if (c.id == channel.id) {
            c = channel;
            Write(s);
            return;
        }
    }
    s.channels.push_back(channel);
    Write(s);
}

// Returns the new id, or 0 when the channel is unknown and nothing is stored. Ids start at 1, so 0
// cannot be mistaken for one.
int Notifications::Schedule(const std::string& title, const std::string& text, engine::DateTime fireTime,
                            const std::string& channelId) {
    State& s = Current();
    bool known = false;
    for (const auto& c : s.channels) known = known || c.id == channelId;
    if (!known) {
        engine::Log::Warning(engine::Str("notifications: no channel '", channelId, "'; '", title, "' not scheduled"));
        return 0;
    }
    ScheduledNotification n{s.nextId++, channelId, title, text, fireTime};
    s.scheduled.push_back(n);
    Write(s);
    return n.id;
}

std::vector<ScheduledNotification> Notifications::Scheduled() { return Current().scheduled; }

std::vector<NotificationChannel> Notifications::Channels() { return Current().channels; }

std::filesystem::path Notifications::FilePath() { return engine::DataPaths::File(kFileName); }

// Forgets the memory only; the file stays, and the next call that needs the lists reads it again.
void Notifications::Reset() { S() = State{}; }

} // namespace sdk
