/*
 * Gives tests a real TCP endpoint. The constructor binds, listens and learns its port before it
 * starts the thread, so clients can connect as soon as the object exists. The thread takes one
 * connection at a time, reads the request head, stores it and sends the reply, or keeps the socket
 * open when silent. The destructor stops and joins the thread before it closes the sockets.
 */
#pragma once
// A one-thread HTTP server on 127.0.0.1 for tests: answers every request with a fixed reply, or
// (silent) accepts and never answers, to exercise time limits. Nothing leaves the machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class LoopbackServer {
public:
    explicit LoopbackServer(std::string reply, bool silent = false) : reply_(std::move(reply)), silent_(silent) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so servers do not clash; getsockname below
        // reads back the choice.
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Loop(); });
    }
    ~LoopbackServer() {
        // An idle Loop sees the flag within its 20 ms poll. After the join no other thread uses
        // clients_, so it needs no lock.
        stop_ = true;
        thread_.join();
        for (int c : clients_) ::close(c);
        ::close(fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }
    // The head (request line and headers) of the latest request answered.
    std::string lastRequest() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

    static std::string Ok(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void Loop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            // Counted on accept, so silent connections count as well.
            ++requests_;
            if (silent_) {
                clients_.push_back(c); // held open, never answered
                continue;
            }
            std::string head = ReadHead(c);
            {
                // Stored before the reply goes out, so a test that has its answer finds its own
                // request in lastRequest().
                std::lock_guard lock(mutex_);
                last_ = std::move(head);
            }
            (void)::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    static std::string ReadHead(int c) {
        std::string in;
        char buf[4096];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // The whole text is searched each time because the blank line may be split across two
        // receives. After two seconds, or when the peer closes, whatever has arrived is returned.
        while (in.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, std::size_t(n));
        }
        return in;
    }

    std::string reply_;
    bool silent_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::vector<int> clients_;
    mutable std::mutex mutex_;
    std::string last_;
    std::thread thread_;
};

} // namespace test_support
