// The engine's web client, against a tiny HTTP server on the loopback interface run by the test
// itself: nothing leaves the machine.
#include "engine/WebRequest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using engine::WebRequest;
using test_support::LoopbackServer;

namespace {

// Polls as a main loop would, for at most about three seconds of real time.
bool Finished(const std::shared_ptr<WebRequest>& request) {
    for (int i = 0; i < 600 && !request->isDone(); ++i) std::this_thread::sleep_for(5ms);
    // Asks once more, so a request that finishes during the last sleep still counts.
    return request->isDone();
}

// Builds a whole HTTP answer. The length is counted from the body, the reason text is arbitrary
// because clients go by the number, and each extra header must bring its own line end, or it would
// run into the next one.
std::string Reply(int status, const std::string& body, const std::string& extraHeaders = "") {
    return "HTTP/1.1 " + std::to_string(status) + " Whatever\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
}

// A port nobody listens on (bound once, then released).
int ClosedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which tells the system to pick a free one when the
    // socket is bound.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // getsockname needs the buffer's size on entry. It fills in the port that was chosen, in
    // network byte order, hence the ntohs below.
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

engine::WebRequestOptions LoopbackOnly(float timeoutSeconds = 2.0f) {
    // Fields are set by name, which C++ allows only in the order of their declaration.
    return {.timeoutSeconds = timeoutSeconds, .loopbackOnly = true};
}

} // namespace

TEST(WebRequest, PostsAnEmptyFormAndReadsStatusAndBody) {
    // 201 instead of the usual 200 shows that the status comes from the answer and that other
    // success codes are no HTTP error.
    LoopbackServer server(Reply(201, "hello"));
    auto request = WebRequest::PostEmptyForm(server.Url("/time.php"), {.timeoutSeconds = 2.0f});
    ASSERT_TRUE(Finished(request));
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    EXPECT_FALSE(request->isHttpError());
    EXPECT_EQ(request->statusCode(), 201);
    EXPECT_EQ(request->text(), "hello");
    const std::string sent = server.lastRequest();
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // whole request line.
    EXPECT_EQ(sent.rfind("POST /time.php HTTP/1.1\r\n", 0), 0u) << sent;
    // The form is empty, but the server still has to be told its length, or it could wait for a
    // body.
    EXPECT_NE(sent.find("Content-Length: 0\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("application/x-www-form-urlencoded"), std::string::npos) << sent;
}

TEST(WebRequest, GetsAPageFromThisMachine) {
    LoopbackServer server(LoopbackServer::Ok("hello"));
    auto request = WebRequest::Get(server.Url("/check"), LoopbackOnly());
    ASSERT_TRUE(Finished(request));
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    EXPECT_EQ(request->statusCode(), 200);
    EXPECT_EQ(request->text(), "hello");
    // The same check of the request line as for the post, this time with the GET method.
    EXPECT_EQ(server.lastRequest().rfind("GET /check HTTP/1.1\r\n", 0), 0u) << server.lastRequest();
}

TEST(WebRequest, OnlyWebAddressesAreSent) {
    testsupport::LogCapture log;
    // Two other schemes, an address without a scheme, nothing at all, and a scheme without a host.
    // Each is refused with and without the loopback rule.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "127.0.0.1/time.php", "", "http://"}) {
        for (bool loopbackOnly : {false, true}) {
            auto request = WebRequest::PostEmptyForm(url, {.timeoutSeconds = 1.0f, .loopbackOnly = loopbackOnly});
            // There is no call to Finished, because the request must already be done when it is
            // returned.
            EXPECT_TRUE(request->isDone()) << url; // refused at once, no thread
            EXPECT_TRUE(request->isNetworkError()) << url;
            // A status of 0 means that no HTTP answer was received.
            EXPECT_EQ(request->statusCode(), 0) << url;
        }
    }
}

TEST(WebRequest, OnlyLoopbackHostsCountAsThisMachine) {
    struct Case {
        const char* url;
        bool loopback;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/", true},  {"http://127.1.2.3/", true},     {"https://localhost/x", true},
        {"http://LOCALHOST/", true},       {"http://[::1]:99/", true},      {"https://example.com/", false},
        {"http://128.0.0.1/", false},      {"http://127.0.0.1.example.com/", false},
        {"http://10.0.0.1/", false},       {"ftp://127.0.0.1/", false},     {"file:///etc/hosts", false},
        {"not a url", false},              {"http://user@example.com@127.0.0.1/", false},
        {"http://0.0.0.0/", false},
        {"http://0x7f000001/", true}, // the client itself reads this as 127.0.0.1
    };
    for (const Case& c : cases) EXPECT_EQ(WebRequest::IsLoopbackUrl(c.url), c.loopback) << c.url;
}

TEST(WebRequest, ALoopbackOnlyRequestElsewhereIsRefusedWithoutAConnection) {
    testsupport::LogCapture log;
    auto offMachine = WebRequest::Get("https://example.com/", LoopbackOnly());
    EXPECT_TRUE(offMachine->isDone()); // no thread, no lookup
    EXPECT_TRUE(offMachine->isNetworkError());
    // The message must name the reason, so that this refusal can be told from a failed connection.
    EXPECT_NE(offMachine->error().find("loopback"), std::string::npos) << offMachine->error();
    EXPECT_TRUE(log.Contains("only this machine is reachable"));

    // 0.0.0.0 reaches this machine's server on Linux, but it is not a loopback address: refused
    // with the rule, and sent without it (the rule belongs to the request, not to the client).
    LoopbackServer server(LoopbackServer::Ok("here"));
    const std::string anyAddress = "http://0.0.0.0:" + std::to_string(server.port()) + "/";
    auto refused = WebRequest::Get(anyAddress, LoopbackOnly());
    EXPECT_TRUE(refused->isDone());
    EXPECT_TRUE(refused->isNetworkError());
    auto sent = WebRequest::Get(anyAddress, {.timeoutSeconds = 2.0f});
    ASSERT_TRUE(Finished(sent));
    EXPECT_EQ(sent->text(), "here") << sent->error();
    // One request in total: the refused one never reached the server.
    EXPECT_EQ(server.requests(), 1);
}

// The two kinds of error exclude each other here. An answer did arrive, so it is not a network
// error, and status and body can both be read.
TEST(WebRequest, AnErrorStatusCompletesAsAnHttpErrorWithItsBody) {
    LoopbackServer failing(Reply(503, "busy"));
    auto request = WebRequest::Get(failing.Url(), LoopbackOnly());
    ASSERT_TRUE(Finished(request));
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    EXPECT_TRUE(request->isHttpError());
    EXPECT_EQ(request->statusCode(), 503);
    EXPECT_EQ(request->text(), "busy");
}

TEST(WebRequest, RedirectsAreNotFollowed) {
    LoopbackServer target(LoopbackServer::Ok("moved here"));
    // The target is made first, because its address goes into the other server's Location header.
    LoopbackServer redirecting(Reply(302, "", "Location: " + target.Url("/next") + "\r\n"));
    for (bool post : {false, true}) {
        auto request = post ? WebRequest::PostEmptyForm(redirecting.Url(), {.timeoutSeconds = 2.0f})
                            : WebRequest::Get(redirecting.Url(), LoopbackOnly());
        ASSERT_TRUE(Finished(request));
        // The 302 itself is the result, for GET and POST alike.
        EXPECT_EQ(request->statusCode(), 302) << request->error();
    }
    // Counted after both methods have run; following either redirect would have raised it.
    EXPECT_EQ(target.requests(), 0);
}

TEST(WebRequest, AnAnswerAboveTheCapIsRefused) {
    // Exactly the cap must pass and one byte more must fail, which pins the limit from both sides.
    const std::string atCap(WebRequest::kMaxBodyBytes, 'x');
    LoopbackServer fits(LoopbackServer::Ok(atCap));
    auto whole = WebRequest::Get(fits.Url(), LoopbackOnly(5.0f));
    ASSERT_TRUE(Finished(whole));
    EXPECT_FALSE(whole->isNetworkError()) << whole->error();
    EXPECT_EQ(whole->text().size(), WebRequest::kMaxBodyBytes);

    LoopbackServer tooLong(LoopbackServer::Ok(atCap + "x"));
    auto refused = WebRequest::Get(tooLong.Url(), LoopbackOnly(5.0f));
    ASSERT_TRUE(Finished(refused));
    EXPECT_TRUE(refused->isNetworkError());
    EXPECT_EQ(refused->error(), "answer too long");
    // Nothing of the long answer is kept: the text is empty and the status is back at 0, although
    // the server did send one.
    EXPECT_TRUE(refused->text().empty());
    EXPECT_EQ(refused->statusCode(), 0);
}

TEST(WebRequest, RefusedConnectionAndTimeoutAreNetworkErrors) {
    // Nobody accepts on this port, so the failure comes from the connection attempt and not from
    // the time limit.
    auto refused = WebRequest::PostEmptyForm("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", {.timeoutSeconds = 2.0f});
    ASSERT_TRUE(Finished(refused));
    EXPECT_TRUE(refused->isNetworkError());
    EXPECT_EQ(refused->statusCode(), 0);

    // Connected, never answered: the time limit covers the whole transfer, not just the
    // connection. Nothing shows before the end.
    LoopbackServer silent("", true);
    for (bool post : {false, true}) {
        const auto start = std::chrono::steady_clock::now();
        auto timedOut = post ? WebRequest::PostEmptyForm(silent.Url(), {.timeoutSeconds = 0.3f})
                             : WebRequest::Get(silent.Url(), LoopbackOnly(0.3f));
        // Asked right after the start, while the server still holds the connection open, so the
        // request must not look failed yet.
        EXPECT_FALSE(timedOut->isNetworkError());
        EXPECT_EQ(timedOut->statusCode(), 0);
        // Finished gives up after about three seconds, so a request that ignored its 0.3 s limit
        // would stop the test here.
        ASSERT_TRUE(Finished(timedOut));
        EXPECT_TRUE(timedOut->isNetworkError());
        EXPECT_TRUE(timedOut->text().empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    }
}

TEST(WebRequest, DroppingARequestInFlightCancelsIt) {
    LoopbackServer silent("", true);
    auto request = WebRequest::PostEmptyForm(silent.Url(), {.timeoutSeconds = 30.0f});
    // Waits until the server has seen the request, so that the drop hits a transfer in progress
    // and not one that has yet to start.
    for (int i = 0; i < 600 && silent.requests() == 0; ++i) std::this_thread::sleep_for(5ms);
    const auto start = std::chrono::steady_clock::now();
    request.reset(); // returns once the worker has noticed the cancel, long before the time limit
    // Far below the 30 s limit: a reset that waited for the request to time out would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}
