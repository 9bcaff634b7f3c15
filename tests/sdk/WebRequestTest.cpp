// The web client only reaches this machine, gives up in time, and answers on the main thread.
#include "SdkTestSupport.h"

#include "LoopbackServer.h"
#include "sdk/WebRequest.h"

#include <chrono>
#include <optional>
#include <thread>

namespace {

// Await sends one request and runs frames until it is answered. JoinAll runs in this destructor,
// before the base class removes the log hook and the harness goes.
class Web : public sdk_test::SdkTest {
protected:
    ~Web() override { sdk::WebRequest::JoinAll(); }
    // Runs frames until the answer came (real time passes meanwhile).
    std::optional<sdk::WebResponse> Await(const std::string& url, double timeout) {
        std::optional<sdk::WebResponse> got;
        // The answer has to come back on the calling thread, which is why a plain local without a
        // lock can receive it.
        const auto caller = std::this_thread::get_id();
        sdk::WebRequest::Get(url, timeout, [&, caller](sdk::WebResponse r) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            got = std::move(r);
        });
        // No answer comes inside the call, not even for an address that is refused outright.
        EXPECT_FALSE(got.has_value());
        // The sleeps add up to at least two seconds, well above the 0.3 second limit of the
        // silent-server case; after that a missing answer is returned as an empty optional instead
        // of hanging the test.
        for (int i = 0; i < 1000 && !got; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got;
    }
};

} // namespace

TEST_F(Web, OnlyLoopbackHostsCountAsReachable) {
    struct Case {
        const char* url;
        bool loopback;
    };
    // Any 127.x.x.x address is meant, not just 127.0.0.1. The host is judged as a whole, so
    // 127.0.0.1.example.com is refused despite how it begins, and a loopback host does not help an
    // ftp link.
    const Case cases[] = {
        {"http://127.0.0.1:8080/", true},  {"http://127.1.2.3/", true},     {"https://localhost/x", true},
        {"http://LOCALHOST/", true},       {"http://[::1]:99/", true},      {"https://example.com/", false},
        {"http://128.0.0.1/", false},      {"http://127.0.0.1.example.com/", false},
        {"http://10.0.0.1/", false},       {"ftp://127.0.0.1/", false},     {"file:///etc/hosts", false},
        {"not a url", false},              {"http://user@example.com@127.0.0.1/", false},
        {"http://0x7f000001/", true}, // the client itself reads this as 127.0.0.1
    };
    for (const Case& c : cases) EXPECT_EQ(sdk::WebRequest::IsLoopbackUrl(c.url), c.loopback) << c.url;
}

TEST_F(Web, AGetToTheLocalServerComesBackOnTheMainThread) {
    test_support::LoopbackServer server(test_support::LoopbackServer::Ok("hello"));
    auto r = Await(server.Url("/check"), 5);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "hello");
}

TEST_F(Web, AnErrorStatusAndASilentServerEndWithoutSuccess) {
    test_support::LoopbackServer failing("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    auto r = Await(failing.Url(), 5);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->status, 503);

    // This server accepts and never replies, so the request's own limit has to end it. The
    // five-second check is loose enough for a slow machine and still shows that the limit works.
    test_support::LoopbackServer silent("", true);
    const auto start = std::chrono::steady_clock::now();
    r = Await(silent.Url(), 0.3);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_FALSE(r->error.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(Web, AnOffMachineAddressIsRefusedWithoutAConnection) {
    auto r = Await("https://example.com/", 5);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    // The refusal arrives through the same callback as other failures, with the reason in the
    // error text.
    EXPECT_NE(r->error.find("loopback"), std::string::npos);
    EXPECT_TRUE(Logged("only this machine is reachable"));
}
