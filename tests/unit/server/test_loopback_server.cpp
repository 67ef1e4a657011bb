// The loopback server against raw connections: what it decides from a request's headers alone,
// and that slow connections cannot hold the door shut.
#include "server/loopback_server.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace sorvint;

namespace {

class Connection {
  public:
    explicit Connection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
            throw std::runtime_error("cannot connect");
        timeval limit{60, 0}; // a guard against a hung test, not a measure of speed
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void send(const std::string& text) {
        if (::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("cannot send");
    }
    // The status line of the answer, or "" when the connection ended without one.
    std::string statusLine() {
        std::string got;
        char c;
        while (got.find("\r\n") == std::string::npos && ::recv(fd_, &c, 1, 0) == 1)
            got += c;
        return got.substr(0, got.find("\r\n"));
    }

  private:
    int fd_ = -1;
};

class LoopbackServerTest : public ::testing::Test {
  protected:
    LoopbackServerTest() : engine(dir.str()), door(engine), server(door, "secret") {
        registerAllCommands(door);
        port = server.bind(0);
        thread = std::thread([this] { server.listen(); });
    }
    ~LoopbackServerTest() override {
        server.stop();
        thread.join();
    }

    std::string host() const { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

    TempDir dir;
    Engine engine;
    Dispatcher door;
    LoopbackServer server;
    int port = -1;
    std::thread thread;
};

} // namespace

// A body is never read before the headers show the request may come in: a gigabyte announced
// without the token, or beyond what a command can carry, is answered at once without waiting for it.
TEST_F(LoopbackServerTest, RequestsAreJudgedByTheirHeadersBeforeAnyBodyIsRead) {
    const std::string json = "Content-Type: application/json\r\nContent-Length: 1000000000\r\n";
    const std::pair<std::string, std::string> cases[] = {
        {host() + json, "HTTP/1.1 403"},
        {host() + json + "X-Sorvint-Token: wrong\r\n", "HTTP/1.1 403"},
        {"Host: example.com\r\n" + json + "X-Sorvint-Token: secret\r\n", "HTTP/1.1 403"},
        {host() + json + "X-Sorvint-Token: secret\r\n", "HTTP/1.1 413"},
        {host() + "Content-Type: text/plain\r\nContent-Length: 1000000000\r\nX-Sorvint-Token: secret\r\n",
         "HTTP/1.1 415"},
    };
    for (const auto& [headers, status] : cases) {
        Connection c(port);
        c.send("POST /api/invoke HTTP/1.1\r\n" + headers + "\r\n");
        EXPECT_TRUE(c.statusLine().starts_with(status)) << headers;
    }
}

// Connections that send a request a byte at a time hold a thread each while they last; more of
// them than a small fixed pool has threads must not keep the page's own request waiting.
TEST_F(LoopbackServerTest, SlowConnectionsDoNotHoldUpThePage) {
    std::vector<std::unique_ptr<Connection>> slow;
    for (int i = 0; i < 24; ++i) {
        slow.push_back(std::make_unique<Connection>(port));
        slow.back()->send("GET / HTTP/1.1\r\n");
    }
    std::atomic<bool> answered{false}, trickling{true};
    // Each slow connection sends one more header byte now and then, for as long as the page's
    // request is not answered (at most about half a minute).
    std::thread trickle([&] {
        for (int round = 0; round < 30 && !answered; ++round) {
            for (auto& c : slow)
                c->send("X");
            std::this_thread::sleep_for(std::chrono::seconds(1)); // the slow client's own pace
        }
        trickling = false;
    });
    Connection page(port);
    const std::string body = R"({"command":"storeInfo"})";
    page.send("POST /api/invoke HTTP/1.1\r\n" + host() +
              "X-Sorvint-Token: secret\r\nContent-Type: application/json\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body);
    const std::string status = page.statusLine();
    const bool whileSlowOnesLasted = trickling;
    answered = true;
    trickle.join();
    EXPECT_EQ(status, "HTTP/1.1 200 OK");
    EXPECT_TRUE(whileSlowOnesLasted) << "the page was answered only once the slow connections ended";
}
