#include "loopback_server.h"

#include "../api/photo_route.h"
#include "../api/web_assets.h"

#include <httplib.h>

#include <algorithm>
#include <random>

namespace sorvint {

namespace {

const char* kCookie = "sorvint_token";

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

void securityHeaders(httplib::Response& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-cache");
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

} // namespace

struct LoopbackServer::Impl {
    Dispatcher& dispatcher;
    std::string token;
    httplib::Server http;
    int port = -1;

    Impl(Dispatcher& d, std::string t) : dispatcher(d), token(std::move(t)) {}

    bool allowed(const httplib::Request& req, httplib::Response& res) {
        const std::string host = "127.0.0.1:" + std::to_string(port);
        bool ok = req.get_header_value("Host") == host;
        if (ok) {
            std::string given = req.get_header_value("X-Sorvint-Token");
            if (given.empty())
                given = req.get_param_value("token");
            if (given.empty())
                given = cookieValue(req, kCookie);
            ok = sameText(given, token);
        }
        if (!ok) {
            res.status = 403;
            res.set_content("Forbidden", "text/plain");
        } else if (req.has_param("token")) {
            res.set_header("Set-Cookie",
                           std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
        }
        return ok;
    }

    void routes() {
        http.set_payload_max_length(std::size_t(1) << 31);
        // An answer goes out as headers then body; with Nagle's delay the body of a small answer
        // waits for the page's delayed acknowledgement, some 40 ms per command.
        http.set_tcp_nodelay(true);
        // The page is the only client: keep its connection for many requests, not a new one every
        // fifth.
        http.set_keep_alive_max_count(1000);
        http.Post("/api/invoke", [this](const httplib::Request& req, httplib::Response& res) {
            if (!allowed(req, res))
                return;
            auto answer = dispatcher.invokeWire(req.body);
            res.status = answer.status;
            securityHeaders(res);
            res.set_content(std::move(answer.body), "application/json; charset=utf-8");
        });
        http.Get(R"(/photo/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            if (!allowed(req, res))
                return;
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
            if (!allowed(req, res))
                return;
            std::string path = req.path == "/" ? "index.html" : req.path.substr(1);
            const WebAsset* asset = findWebAsset(path);
            securityHeaders(res);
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
