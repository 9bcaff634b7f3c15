// The time server check, against a tiny HTTP server on the loopback interface run by the test
// itself: nothing leaves the machine. The web client itself is tested with the engine.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/WallClock.h"
#include "game/Utilities/Common/TimeHelper.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using Utilities::Common::TimeHelper;

namespace {

// Answers every connection with one canned reply. Its thread ends on destruction or after a
// fixed lifetime, whichever comes first.
class LoopbackServer {
public:
    // The delay is waited between reading the request and sending the reply, so a test can hold a
    // request open for a known time.
    struct Reply {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0};
    };

    // On success the port is known before the thread starts, so address() can be used as soon as
    // the constructor returns. On failure port_ stays 0, ok() is false and no thread runs.
    explicit LoopbackServer(Reply reply) : reply_(std::move(reply)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free port, so tests do not collide on a fixed number.
        // getsockname below reads back which one was given.
        addr.sin_port = 0;
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 8) != 0) return;
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: the serving thread uses listen_ and reply_ until it is joined, so the
    // socket is closed only after that. After a failed bind there is no thread, and just the
    // socket is closed.
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) ::close(listen_);
    }

    bool ok() const { return port_ != 0; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_; }
    // Serve() writes last_ from its own thread, hence the lock and the copy returned by value.
    std::string lastRequest() {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    void Serve() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{listen_, POLLIN, 0};
            // The wait is kept to 20 ms so that the loop gets back to stop_ and the deadline even
            // when nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0) continue;
            std::string request = ReadRequest(client);
            {
                std::lock_guard lock(mutex_);
                last_ = request;
            }
            // Counted once the request is read but before the delay, so a request that never gets
            // its reply is counted too.
            ++requests_;
            // Sleeping in 10 ms slices lets the destructor cut a long delay short: a 5 s reply is
            // abandoned within about one slice of stop_ being set.
            for (auto waited = 0ms; waited < reply_.delay && !stop_; waited += 10ms) std::this_thread::sleep_for(10ms);
            // When stopping, the client sees the connection close without a reply.
            if (!stop_) {
                std::string out = "HTTP/1.1 " + std::to_string(reply_.status) + " Whatever\r\nContent-Length: " +
                                  std::to_string(reply_.body.size()) + "\r\nConnection: close\r\n\r\n" + reply_.body;
                (void)!::send(client, out.data(), out.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }
    std::string ReadRequest(int client) {
        std::string in;
        char buf[1024];
        const auto until = std::chrono::steady_clock::now() + 2s;
        // Reads up to the blank line that ends the headers; a body arriving later is not waited
        // for. A silent client is given up after 2 s, and a closed or failed connection ends the
        // loop with whatever came so far.
        while (in.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, std::size_t(n));
        }
        return in;
    }

    Reply reply_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::string last_;
};

// Polls as a main loop would, for at most about three seconds of real time.
template <class Done>
bool PollUntil(Done done, engine::Engine* e = nullptr) {
    // 600 rounds of 5 ms make the three seconds. The condition is asked once more after the loop,
    // so a result that arrives in the last round still counts.
    for (int i = 0; i < 600 && !done(); ++i) {
        // Each round advances the engine by 0.02 s but sleeps just 5 ms, so engine time runs ahead
        // of real time here.
        if (e) e->Tick(0.02f);
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// TimeHelper keeps its address, timeout and last answer in static state, so each test starts from
// a reset and leaves no address behind for the next one.
struct ServerTime : ::testing::Test {
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        TimeHelper::ResetServerTime();
        TimeHelper::SetTimeServerAddress("");
        TimeHelper::SetRequestTimeout(2.0f);
        // A fixed clock with offset 0 keeps the results independent of the machine's date and time
        // zone.
        engine::WallClock::SetSource(std::make_shared<engine::FixedClock>(engine::DateTime(), 0));
    }
    void TearDown() override {
        TimeHelper::SetTimeServerAddress("");
        TimeHelper::ResetServerTime();
        engine::WallClock::SetSource(nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // Runs one check to its end; the reported result, or none if it never reported.
    std::optional<bool> Check() {
        // An empty result means the callback did not run within PollUntil's limit, which the tests
        // can tell apart from a reported false.
        std::optional<bool> result;
        TimeHelper::CheckServerTime([&](bool ok) { result = ok; });
        PollUntil([&] { return result.has_value(); }, &e);
        return result;
    }

    engine::Engine e;
};

} // namespace

TEST_F(ServerTime, AnAnswerThatParsesSetsTheServerClock) {
    LoopbackServer server({200, "05/06/2024 09:15:30"});
    TimeHelper::SetTimeServerAddress(server.address()); // "time.php" goes under it
    EXPECT_EQ(TimeHelper::GetServerTime(), std::nullopt);
    EXPECT_EQ(Check(), true);
    // rfind with position 0 is a "starts with" test: it can match only at the very beginning of
    // the request.
    EXPECT_EQ(server.lastRequest().rfind("POST /time.php ", 0), 0u);
    EXPECT_FALSE(TimeHelper::isCheckingTime());
    const engine::DateTime answer = *engine::DateTime::FromCivil(2024, 5, 6, 9, 15, 30);
    EXPECT_EQ(TimeHelper::GetServerTime(), answer);
    // The server clock runs on unscaled app time from there.
    engine::Time::SetTimeScale(0.0f);
    // 25 frames of 0.02 s are the 0.5 s expected below. With time scale 0, a clock running on
    // scaled time would stand still.
    e.RunFrames(25, 0.02f);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(TimeHelper::GetServerTime(), answer.AddSeconds(0.5));
}

TEST_F(ServerTime, TheServerNeedNotBeOnThisMachine) {
    // 0.0.0.0 reaches the local server on Linux while not being a loopback address: the time
    // server is not held to the network check's loopback rule.
    LoopbackServer server({200, "05/06/2024 09:15:30"});
    // Keeps the port from the server's own address, the digits after the last colon, and replaces
    // just the host.
    TimeHelper::SetTimeServerAddress("http://0.0.0.0:" + server.address().substr(server.address().rfind(':') + 1));
    EXPECT_EQ(Check(), true);
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(ServerTime, ACheckWhileOneIsInFlightIsIgnored) {
    LoopbackServer server({200, "05/06/2024 09:15:30", 200ms});
    // The address ends in a slash here, unlike in the other tests. The 200 ms delay keeps the
    // first check open while the second is made.
    TimeHelper::SetTimeServerAddress(server.address() + "/");
    int secondCalls = 0;
    std::optional<bool> first;
    TimeHelper::CheckServerTime([&](bool ok) { first = ok; });
    EXPECT_TRUE(TimeHelper::isCheckingTime());
    TimeHelper::CheckServerTime([&](bool) { ++secondCalls; });
    ASSERT_TRUE(PollUntil([&] { return first.has_value(); }, &e));
    EXPECT_TRUE(*first);
    // A few more frames give a wrongly queued second callback the chance to show up before the
    // counts are checked.
    e.RunFrames(5, 0.02f);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(ServerTime, FailuresReportFalseAndKeepTheLastServerTime) {
    {
        LoopbackServer good({200, "05/06/2024 09:15"});
        TimeHelper::SetTimeServerAddress(good.address());
        ASSERT_EQ(Check(), true);
    }
    const auto before = TimeHelper::GetServerTime();
    // Taken with no frame in between, so both values belong to the same moment and the later
    // difference is exactly the time run since.
    const double beforeAt = engine::Time::unscaledTimeAsDouble();
    // A reply fails on unreadable text, on an empty body, or on an error status even when its body
    // would parse.
    struct Case {
        int status;
        const char* body;
    } cases[] = {{200, "not a time"}, {200, ""}, {500, "05/06/2024 09:15"}, {404, ""}};
    for (const auto& c : cases) {
        LoopbackServer server({c.status, c.body});
        TimeHelper::SetTimeServerAddress(server.address());
        EXPECT_EQ(Check(), false) << c.status << " '" << c.body << "'";
        // Still the old answer, run on by the unscaled time since.
        EXPECT_EQ(TimeHelper::GetServerTime(), before->AddSeconds(engine::Time::unscaledTimeAsDouble() - beforeAt));
    }
}

TEST_F(ServerTime, NoAddressFailsOnTheNextFrame) {
    std::optional<bool> result;
    TimeHelper::CheckServerTime([&](bool ok) { result = ok; });
    EXPECT_FALSE(result.has_value()); // never synchronously
    e.Tick(0.02f);
    EXPECT_EQ(result, false);
    EXPECT_FALSE(TimeHelper::isCheckingTime());
}

TEST_F(ServerTime, ARequestThatHangsTimesOut) {
    // The 5 s delay outlasts PollUntil's three seconds or so, which means a false can come only
    // from the timeout and not from a late answer.
    LoopbackServer silent({200, "05/06/2024 09:15", 5s});
    TimeHelper::SetTimeServerAddress(silent.address());
    TimeHelper::SetRequestTimeout(0.2f);
    EXPECT_EQ(Check(), false);
    EXPECT_FALSE(TimeHelper::isCheckingTime()); // later checks are not refused
}

// Not built on the fixture, because the test has to destroy an engine while a request is open. The
// 300 ms delay keeps the request unanswered at that moment.
TEST(ServerTimeAcrossEngines, ARequestLostWithItsEngineDoesNotBlockTheNext) {
    engine::Log::SetStderrEnabled(false);
    LoopbackServer slow({200, "05/06/2024 09:15", 300ms});
    TimeHelper::SetTimeServerAddress(slow.address());
    {
        engine::Engine first;
        TimeHelper::CheckServerTime([](bool) {});
        EXPECT_TRUE(TimeHelper::isCheckingTime());
    }
    EXPECT_FALSE(TimeHelper::isCheckingTime());
    TimeHelper::SetTimeServerAddress("");
    engine::Log::SetStderrEnabled(true);
}
