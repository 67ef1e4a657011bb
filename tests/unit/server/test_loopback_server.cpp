// The loopback server against raw connections: what it decides from a request's headers alone,
// and that slow connections cannot hold the door shut.
#include "common/errors.h"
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
    // Nothing more will be sent: the request ends here, however much it announced.
    void endSending() { ::shutdown(fd_, SHUT_WR); }
    // The whole answer: head and body (as long as its Content-Length says).
    std::pair<std::string, std::string> answer() {
        std::string got;
        char buf[65536];
        std::size_t headEnd;
        while ((headEnd = got.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                return {got, ""};
            got.append(buf, static_cast<std::size_t>(n));
        }
        std::string head = got.substr(0, headEnd);
        std::string body = got.substr(headEnd + 4);
        const auto at = head.find("Content-Length: ");
        const std::size_t length = at == std::string::npos ? 0 : std::stoull(head.substr(at + 16));
        while (body.size() < length) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            body.append(buf, static_cast<std::size_t>(n));
        }
        return {head, body};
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

    // The head of a backup upload of `length` bytes, as the page's request sends it.
    std::string uploadHead(const std::string& uploadId, std::size_t length) const {
        return "POST /api/backup-upload/" + uploadId + " HTTP/1.1\r\n" + host() +
               "X-Sorvint-Token: secret\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
               std::to_string(length) + "\r\n\r\n";
    }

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
        {host() +
             "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\nX-Sorvint-Token: secret\r\n",
         "HTTP/1.1 411"},
    };
    for (const auto& [headers, status] : cases) {
        Connection c(port);
        c.send("POST /api/invoke HTTP/1.1\r\n" + headers + "\r\n");
        EXPECT_TRUE(c.statusLine().starts_with(status)) << headers;
    }
    // A backup upload may be large, but not without bound, and only as bytes from the own pages.
    const std::string bytes = "Content-Type: application/octet-stream\r\nX-Sorvint-Token: secret\r\n";
    const std::pair<std::string, std::string> uploads[] = {
        {host() + bytes + "Content-Length: 1073741825\r\n", "HTTP/1.1 413"},
        {host() + bytes + "Transfer-Encoding: chunked\r\n", "HTTP/1.1 411"},
        {host() + "Content-Type: application/json\r\nContent-Length: 10\r\nX-Sorvint-Token: secret\r\n",
         "HTTP/1.1 415"},
        {host() + bytes + "Content-Length: 10\r\nOrigin: http://example.com\r\n", "HTTP/1.1 403"},
        {host() + "Content-Type: application/octet-stream\r\nContent-Length: 10\r\n", "HTTP/1.1 403"},
    };
    for (const auto& [headers, status] : uploads) {
        Connection c(port);
        c.send("POST /api/backup-upload/0123abcd HTTP/1.1\r\n" + headers + "\r\n");
        EXPECT_TRUE(c.statusLine().starts_with(status)) << headers;
    }
}

// A page opened again asks for nothing but itself: its scripts and styles come under the version
// of their bytes and may be kept; a file asked for under another version (a page kept from an
// older program) or none is asked for again next time, and the page itself always is.
TEST_F(LoopbackServerTest, APagesOwnFilesAreKeptUnderTheirVersion) {
    auto get = [&](const std::string& path) {
        Connection c(port);
        c.send("GET " + path + " HTTP/1.1\r\n" + host() + "X-Sorvint-Token: secret\r\n\r\n");
        return c.answer();
    };
    const auto [pageHead, page] = get("/finance.html");
    EXPECT_NE(pageHead.find("Cache-Control: no-cache"), std::string::npos);
    const std::string link = "src=\"js/door.js?v=";
    const auto at = page.find(link);
    ASSERT_NE(at, std::string::npos) << page.substr(0, 600);
    const std::string version = page.substr(at + link.size(), 16);
    EXPECT_EQ(version.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(page.find("href=\"shared.css?v="), std::string::npos);

    const auto [keptHead, script] = get("/js/door.js?v=" + version);
    EXPECT_NE(keptHead.find("Cache-Control: max-age=31536000, immutable"), std::string::npos) << keptHead;
    EXPECT_NE(keptHead.find("ETag: \"" + version + "\""), std::string::npos) << keptHead;
    EXPECT_FALSE(script.empty());
    for (const std::string other : {"/js/door.js?v=0000000000000000", "/js/door.js"}) {
        const auto [head, bytes] = get(other);
        EXPECT_NE(head.find("Cache-Control: no-cache"), std::string::npos) << other;
        EXPECT_EQ(bytes, script) << other;
    }
}

// A page served from another port of this machine is the same site: the browser sends it the
// token's cookie. A photo still answers only the program's own pages (the browser's Sec-Fetch-Site,
// or Origin / Referer where it does not send that) and scripts holding the token themselves.
TEST_F(LoopbackServerTest, StudentPhotosLoadOnlyIntoTheProgramsOwnPages) {
    // "AAEC" is the three bytes 0, 1, 2.
    const auto id =
        engine.store().add("students", {{"name", "Asha"}, {"photo", "data:image/png;base64,AAEC"}});
    const std::string own = "http://127.0.0.1:" + std::to_string(port);
    const std::string other = "http://127.0.0.1:" + std::to_string(port == 65535 ? 1 : port + 1);
    const std::string cookie = "Cookie: sorvint_token=secret\r\n";
    const std::pair<std::string, std::string> cases[] = {
        {cookie + "Sec-Fetch-Site: same-origin\r\nReferer: " + own + "/students.html\r\n", "HTTP/1.1 200"},
        {cookie + "Sec-Fetch-Site: same-origin\r\n", "HTTP/1.1 200"},
        {cookie + "Sec-Fetch-Site: none\r\n", "HTTP/1.1 200"}, // typed into the address bar
        {cookie + "Referer: " + own + "/students.html\r\n", "HTTP/1.1 200"},
        {"X-Sorvint-Token: secret\r\n", "HTTP/1.1 200"},
        {cookie + "Sec-Fetch-Site: same-site\r\nReferer: " + other + "/\r\n", "HTTP/1.1 403"},
        {cookie + "Sec-Fetch-Site: same-site\r\n", "HTTP/1.1 403"},
        {cookie + "Sec-Fetch-Site: cross-site\r\n", "HTTP/1.1 403"},
        {cookie + "Sec-Fetch-Site: same-site\r\nReferer: " + own + "/students.html\r\n", "HTTP/1.1 403"},
        {cookie + "Referer: " + other + "/page.html\r\n", "HTTP/1.1 403"},
        {cookie + "Origin: " + other + "\r\n", "HTTP/1.1 403"},
        {cookie + "Referer: " + own + "0/page.html\r\n", "HTTP/1.1 403"},
        {cookie, "HTTP/1.1 403"},
        {"Sec-Fetch-Site: same-origin\r\n", "HTTP/1.1 403"},
        {"X-Sorvint-Token: wrong\r\n" + cookie + "Sec-Fetch-Site: same-site\r\n", "HTTP/1.1 403"},
    };
    for (const auto& [headers, status] : cases) {
        Connection c(port);
        c.send("GET /photo/" + std::to_string(id) + "?v=abc HTTP/1.1\r\n" + host() + headers + "\r\n");
        const auto [head, body] = c.answer();
        EXPECT_TRUE(head.starts_with(status)) << headers << head;
        if (status.ends_with("200")) {
            EXPECT_EQ(body, std::string("\x00\x01\x02", 3)) << headers;
            EXPECT_NE(head.find("Cross-Origin-Resource-Policy: same-origin"), std::string::npos) << head;
        } else {
            EXPECT_EQ(body.find('\x01'), std::string::npos) << headers;
        }
    }
}

// The chosen file streams into the engine's work file whole or not at all: an upload cut off
// midway is dropped and says so, and the file loaded before it stays loaded.
TEST_F(LoopbackServerTest, ABackupFileUploadArrivesWholeOrNotAtAll) {
    const std::string text =
        R"({"version":3,"stores":{"classes":[{"id":1,"name":"Class 1"},{"id":2,"name":"Class 2"}]}})";
    const std::string first = door.invoke("restoreUploadBegin", {"first.json", text.size()});
    {
        Connection c(port);
        c.send(uploadHead(first, text.size()) + text);
        EXPECT_TRUE(c.answer().first.starts_with("HTTP/1.1 200"));
    }
    Json info = door.invoke("restoreUploadFinish", {first});
    EXPECT_EQ(info["records"], 2);

    const std::string cut = door.invoke("restoreUploadBegin", {"cut.json", text.size()});
    {
        Connection c(port);
        c.send(uploadHead(cut, text.size()) + text.substr(0, text.size() / 2));
        c.endSending();
        // The server ends the connection once it has given up on the request (the page that
        // left hears nothing; a page whose file could not be read is told by its own fetch).
        c.answer();
    }
    EXPECT_THROW(door.invoke("restoreUploadStatus", {cut}), RefusedError) << "the cut upload is forgotten";
    EXPECT_THROW(door.invoke("restoreUploadFinish", {cut}), RefusedError);
    EXPECT_EQ(door.invoke("restoreUploadStatus", {first})["received"], text.size());
    EXPECT_EQ(engine.store().count("classes"), 0) << "nothing is restored by an upload";
}

// A finished export is handed out whole from its own address, once, under the file's name.
TEST_F(LoopbackServerTest, AFinishedExportIsDownloadedWhole) {
    engine.store().put("school", Json{{"name", "राम School"}});
    engine.store().put("classes", Json{{"name", "Class 1"}});
    const std::string jobId =
        door.invoke("backupExportStart", Json::array({Json::array({"school", "academic"})}))["jobId"];
    Json status;
    do // the export runs on its own thread; its end is awaited by asking, as the page does
        status = door.invoke("backupJobStatus", {jobId, 0});
    while (status["state"] == "running");
    ASSERT_EQ(status["state"], "done") << status.dump();
    const std::string get =
        "GET /api/backup-file/" + jobId + " HTTP/1.1\r\n" + host() + "X-Sorvint-Token: secret\r\n\r\n";
    {
        Connection c(port);
        c.send(get);
        auto [head, body] = c.answer();
        EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
        const std::string name = status["result"]["fileName"];
        EXPECT_TRUE(name.starts_with("Sorvint_Backup_राम_School_")) << name;
        EXPECT_NE(head.find("filename*=UTF-8''Sorvint_Backup_%E0%A4%B0%E0%A4%BE%E0%A4%AE_School_"),
                  std::string::npos)
            << head;
        Json file = Json::parse(body);
        EXPECT_EQ(file["stores"]["classes"].size(), 1u);
        EXPECT_EQ(file["school"], "राम School");
    }
    Connection again(port);
    again.send(get);
    EXPECT_TRUE(again.statusLine().starts_with("HTTP/1.1 404"));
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
