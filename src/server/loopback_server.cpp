#include "loopback_server.h"

#include "../api/photo_route.h"
#include "../api/web_assets.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace sorvint {

namespace {

const char* kCookie = "sorvint_token";
// A command carries at most a piece of a backup file (4 MB of text, escaped) or a photo.
constexpr std::uint64_t kMaxCommandBytes = std::uint64_t(64) << 20;

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string cookieValue(const httplib::Request& req, std::string_view name) {
    const std::string header = req.get_header_value("Cookie");
    std::string_view cookies = header;
    while (!cookies.empty()) {
        auto semi = cookies.find(';');
        std::string_view part = cookies.substr(0, semi);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=')
            return std::string(part.substr(name.size() + 1));
        if (semi == std::string_view::npos)
            break;
        cookies.remove_prefix(semi + 1);
    }
    return {};
}

void securityHeaders(httplib::Response& res, const char* cacheControl = "no-cache") {
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", cacheControl);
    res.set_header("Referrer-Policy", "no-referrer");
}

// Files compiled into the program go out as they are, straight from where they lie. Given as a body,
// text would be Brotli-compressed for the browser at its slowest setting: some 0.7 s for jsPDF, on
// a connection that never leaves the machine. A sized content provider is sent uncompressed.
void sendStatic(httplib::Response& res, std::string_view bytes, const std::string& mimeType) {
    if (bytes.empty()) {
        res.set_content("", mimeType.c_str());
        return;
    }
    res.set_content_provider(
        bytes.size(), mimeType.c_str(), [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
            return offset < bytes.size() &&
                   sink.write(bytes.data() + offset, std::min(length, bytes.size() - offset));
        });
}

bool isOpeningPath(const std::string& path) {
    return path == "/" || path == "/index.html";
}

// The media type of a Content-Type header, without parameters, in lower case.
std::string mediaType(const std::string& header) {
    std::string type = header.substr(0, header.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type;
}

// Connections are served one per thread, and a connection holds its thread while a request
// arrives, however slowly. A fixed pool of a few threads is starved by a few slow connections;
// this one grows as connections come, up to a bound that one client would have to open hundreds
// of connections to reach.
class GrowingPool : public httplib::TaskQueue {
  public:
    explicit GrowingPool(std::size_t maxThreads) : max_(maxThreads) {}
    ~GrowingPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(fn));
        if (idle_ < tasks_.size() && threads_.size() < max_)
            threads_.emplace_back([this] { work(); });
        ready_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& t : threads_)
            if (t.joinable())
                t.join();
    }

  private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            --idle_;
            if (tasks_.empty())
                return; // stopping
            auto fn = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    const std::size_t max_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace

struct LoopbackServer::Impl {
    Dispatcher& dispatcher;
    std::string token;
    httplib::Server http;
    int port = -1;

    Impl(Dispatcher& d, std::string t) : dispatcher(d), token(std::move(t)) {}

    void refuse(httplib::Response& res, int status, const std::string& why) {
        res.status = status;
        // The body of a refused request is never read: the connection cannot carry another one.
        res.set_header("Connection", "close");
        res.set_content(why, "text/plain");
    }

    // Every request is checked from its headers alone, before any body is read: it must name this
    // server as its Host and carry the token, in the X-Sorvint-Token header, the cookie, or (on the
    // opening address only) the query; a command must come from this server's own pages (Origin,
    // or without one Referer) as JSON. Answers whether the request may go on.
    bool allowed(const httplib::Request& req, httplib::Response& res) {
        const std::string own = "http://127.0.0.1:" + std::to_string(port);
        if (req.get_header_value("Host") != own.substr(7)) {
            refuse(res, 403, "Forbidden");
            return false;
        }
        const bool opening = req.method == "GET" && isOpeningPath(req.path);
        const bool tokenInQuery = opening && sameText(req.get_param_value("token"), token);
        std::string given = req.get_header_value("X-Sorvint-Token");
        if (given.empty())
            given = cookieValue(req, kCookie);
        if (given.empty() && opening)
            given = req.get_param_value("token");
        if (!sameText(given, token)) {
            refuse(res, 403, "Forbidden");
            return false;
        }
        if (req.path == "/api/invoke") {
            const std::string origin =
                req.has_header("Origin") ? req.get_header_value("Origin") : req.get_header_value("Referer");
            if (!origin.empty() && origin != own && !origin.starts_with(own + "/")) {
                refuse(res, 403, "Forbidden: commands come only from the program's own pages");
                return false;
            }
            if (req.method == "POST" &&
                mediaType(req.get_header_value("Content-Type")) != "application/json") {
                refuse(res, 415, "Commands are taken only as application/json");
                return false;
            }
            // Refused here rather than by the reader, which would first wait for the whole body.
            if (req.get_header_value<std::uint64_t>("Content-Length") > kMaxCommandBytes) {
                refuse(res, 413, "A command carries at most 64 MB");
                return false;
            }
        }
        // Only the opening address hands the token to the browser, once, as a cookie.
        if (tokenInQuery)
            res.set_header("Set-Cookie",
                           std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
        return true;
    }

    void routes() {
        http.set_payload_max_length(kMaxCommandBytes);
        // A request must keep arriving: a connection silent for this long is dropped.
        http.set_read_timeout(5, 0);
        http.set_write_timeout(30, 0);
        http.set_keep_alive_timeout(5);
        http.new_task_queue = [] { return new GrowingPool(256); };
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            return allowed(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                     : httplib::Server::HandlerResponse::Handled;
        });
        // An answer goes out as headers then body; with Nagle's delay the body of a small answer
        // waits for the page's delayed acknowledgement, some 40 ms per command.
        http.set_tcp_nodelay(true);
        // The page is the only client: keep its connection for many requests, not a new one every
        // fifth.
        http.set_keep_alive_max_count(1000);
        http.Post("/api/invoke", [this](const httplib::Request& req, httplib::Response& res) {
            auto answer = dispatcher.invokeWire(req.body);
            res.status = answer.status;
            securityHeaders(res);
            res.set_content(std::move(answer.body), "application/json; charset=utf-8");
        });
        http.Get(R"(/photo/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            auto id = photoIdOfPath(req.path.substr(1));
            auto image = id ? studentPhotoImage(dispatcher.engine(), *id) : std::nullopt;
            securityHeaders(res);
            if (!image) {
                res.status = 404;
                return;
            }
            res.set_content(image->bytes, image->mimeType.c_str());
        });
        http.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string path = req.path == "/" ? "index.html" : req.path.substr(1);
            const WebAsset* asset = findWebAsset(path);
            // The fonts never change under their names (family, script and weight): a page opened
            // after another takes them from the browser's cache instead of fetching them again
            // beside its own commands.
            const bool font = asset && path.starts_with("fonts/");
            securityHeaders(res, font ? "max-age=31536000, immutable" : "no-cache");
            if (!asset) {
                res.status = 404;
                if (const WebAsset* page = notFoundPageFor(path))
                    sendStatic(res, page->bytes, mimeTypeFor(page->path));
                else
                    res.set_content("Not found", "text/plain");
                return;
            }
            sendStatic(res, asset->bytes, mimeTypeFor(path));
        });
    }
};

LoopbackServer::LoopbackServer(Dispatcher& dispatcher, std::string token)
    : impl_(std::make_unique<Impl>(dispatcher, std::move(token))) {
    impl_->routes();
}

LoopbackServer::~LoopbackServer() = default;

int LoopbackServer::bind(int port) {
    impl_->port = port == 0 ? impl_->http.bind_to_any_port("127.0.0.1")
                            : (impl_->http.bind_to_port("127.0.0.1", port) ? port : -1);
    return impl_->port;
}

void LoopbackServer::listen() {
    impl_->http.listen_after_bind();
}
void LoopbackServer::stop() {
    impl_->http.stop();
}

std::string LoopbackServer::address() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

std::string randomToken() {
    std::random_device rd;
    std::string out;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        out += hex[rd() & 15];
    return out;
}

} // namespace sorvint
