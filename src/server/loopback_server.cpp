#include "loopback_server.h"

#include "../api/photo_route.h"
#include "../api/web_assets.h"
#include "../store/backup_jobs.h"
#include "served_files.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

namespace sorvint {

namespace {

const char* kCookie = "sorvint_token";
// A command carries at most a piece of a backup file (4 MB of text, escaped) or a photo.
constexpr std::uint64_t kMaxCommandBytes = std::uint64_t(64) << 20;
// A backup file travels beside the door: uploaded as one stream of bytes, downloaded as one file.
const char* kUploadPath = "/api/backup-upload/";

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

// Content-Disposition for a download: a plain ASCII name for old readers and the UTF-8 name
// (Devanagari school names) in its encoded form.
std::string attachmentHeader(const std::string& fileName) {
    std::string plain, encoded;
    const char* hex = "0123456789ABCDEF";
    for (unsigned char c : fileName) {
        const bool safe = std::isalnum(c) || c == '.' || c == '_' || c == '-';
        plain.push_back(safe ? static_cast<char>(c) : '_');
        if (safe) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(hex[c >> 4]);
            encoded.push_back(hex[c & 15]);
        }
    }
    return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
}

// Whether a request the browser makes for a page (an image, a frame) comes from one of this
// server's own pages. The token's cookie does not tell: a page served from another port of this
// machine is the same site and gets it sent along. The browser says where a request comes from in
// Sec-Fetch-Site ("none": the user's own typing or a bookmark); a browser that does not say so is
// judged by Origin or Referer, and a request that names neither is not taken.
bool fromOwnPage(const httplib::Request& req, const std::string& own) {
    if (req.has_header("Sec-Fetch-Site")) {
        const std::string site = req.get_header_value("Sec-Fetch-Site");
        return site == "same-origin" || site == "none";
    }
    const std::string from =
        req.has_header("Origin") ? req.get_header_value("Origin") : req.get_header_value("Referer");
    return from == own || from.starts_with(own + "/");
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
    // or without one Referer) as JSON, and so must a photo (see fromOwnPage). Answers whether the
    // request may go on.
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
        // A photo tells whether a student has one and how large it is: only the program's own pages
        // (or a script holding the token itself) see it.
        const bool tokenInHeader = sameText(req.get_header_value("X-Sorvint-Token"), token);
        if (req.path.starts_with("/photo/") && !tokenInHeader && !fromOwnPage(req, own)) {
            refuse(res, 403, "Forbidden: photos are shown only on the program's own pages");
            return false;
        }
        const bool upload = req.path.starts_with(kUploadPath);
        if (req.path == "/api/invoke" || upload) {
            const std::string origin =
                req.has_header("Origin") ? req.get_header_value("Origin") : req.get_header_value("Referer");
            if (!origin.empty() && origin != own && !origin.starts_with(own + "/")) {
                refuse(res, 403, "Forbidden: commands come only from the program's own pages");
                return false;
            }
            const char* wanted = upload ? "application/octet-stream" : "application/json";
            if (req.method == "POST" && mediaType(req.get_header_value("Content-Type")) != wanted) {
                refuse(res, 415,
                       upload ? "A backup file is taken only as application/octet-stream"
                              : "Commands are taken only as application/json");
                return false;
            }
            // Sizes are refused here rather than by the reader, which would first wait for the
            // whole body; a body of unknown length is not taken at all.
            if (req.method == "POST" && !req.has_header("Content-Length")) {
                refuse(res, 411, "A request must give its length");
                return false;
            }
            const std::uint64_t limit = upload ? BackupJobs::kMaxUpload : kMaxCommandBytes;
            if (req.get_header_value<std::uint64_t>("Content-Length") > limit) {
                refuse(res, 413,
                       upload ? "The file is too large for a backup (more than 1 GB)"
                              : "A command carries at most 64 MB");
                return false;
            }
        }
        // Only the opening address hands the token to the browser, once, as a cookie.
        if (tokenInQuery)
            res.set_header("Set-Cookie",
                           std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
        return true;
    }

    void answer(httplib::Response& res, int status, const Json& body) {
        res.status = status;
        securityHeaders(res);
        res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace),
                        "application/json; charset=utf-8");
    }

    // The chosen backup file, written to the upload's work file as it arrives. A body that stops
    // short of its announced length (the page left, the file became unreadable) leaves nothing
    // behind, and the file accepted before it stays.
    void receiveUpload(const std::string& uploadId, const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& read) {
        BackupJobs& jobs = dispatcher.engine().backupJobs();
        const std::uint64_t expected = req.get_header_value<std::uint64_t>("Content-Length");
        std::uint64_t received = 0;
        std::string error;
        const bool whole = read([&](const char* data, std::size_t length) {
            try {
                jobs.appendUpload(uploadId, std::string_view(data, length));
                received += length;
                return true;
            } catch (const std::exception& e) {
                error = e.what();
                return false;
            }
        });
        if (whole && error.empty() && received == expected) {
            answer(res, 200, Json{{"result", {{"received", received}}}});
            return;
        }
        jobs.dropUpload(uploadId);
        if (error.empty())
            error = "The backup file did not arrive whole (" + std::to_string(received) + " of " +
                    std::to_string(expected) + " bytes); nothing was changed: choose it again";
        answer(res, 400, Json{{"error", error}});
    }

    // A finished export, streamed from its work file as a download under its own name.
    void sendExport(const std::string& jobId, httplib::Response& res) {
        BackupJobs::ExportFile file;
        try {
            file = dispatcher.engine().backupJobs().exportFile(jobId);
        } catch (const std::exception& e) {
            answer(res, 404, Json{{"error", e.what()}});
            return;
        }
        auto in = std::make_shared<std::ifstream>(file.path, std::ios::binary);
        if (!*in) {
            answer(res, 500, Json{{"error", "The backup file could not be read"}});
            return;
        }
        // Forgotten now; the file stays on disk while the answer below reads it.
        dispatcher.engine().backupJobs().discard(jobId);
        securityHeaders(res);
        res.set_header("Content-Disposition", attachmentHeader(file.fileName));
        auto buffer = std::make_shared<std::vector<char>>(std::size_t(1) << 20);
        res.set_content_provider(
            file.size, "application/json",
            [in, buffer, hold = file.hold](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                in->seekg(static_cast<std::streamoff>(offset));
                in->read(buffer->data(), static_cast<std::streamsize>(std::min(length, buffer->size())));
                const auto got = in->gcount();
                return got > 0 && sink.write(buffer->data(), static_cast<std::size_t>(got));
            });
    }

    void routes() {
        // Bodies are bounded per address before they are read (see allowed()).
        http.set_payload_max_length(BackupJobs::kMaxUpload);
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
        http.Post(
            R"(/api/backup-upload/([0-9a-f]+))",
            [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
                receiveUpload(req.matches[1], req, res, read);
            });
        http.Get(
            R"(/api/backup-file/([0-9a-f]+))",
            [this](const httplib::Request& req, httplib::Response& res) { sendExport(req.matches[1], res); });
        http.Get(R"(/photo/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            auto id = photoIdOfPath(req.path.substr(1));
            auto image = id ? studentPhotoImage(dispatcher.engine(), *id) : std::nullopt;
            securityHeaders(res);
            if (!image) {
                res.status = 404;
                return;
            }
            // Browsers also keep a page of another origin from drawing it.
            res.set_header("Cross-Origin-Resource-Policy", "same-origin");
            res.set_content(image->bytes, image->mimeType.c_str());
        });
        http.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string path = req.path == "/" ? "index.html" : req.path.substr(1);
            const WebAsset* asset = findWebAsset(path);
            if (!asset) {
                securityHeaders(res);
                res.status = 404;
                if (const WebAsset* page = notFoundPageFor(path))
                    sendStatic(res, page->bytes, mimeTypeFor(page->path));
                else
                    res.set_content("Not found", "text/plain");
                return;
            }
            const ServedFile& file = servedFile(*asset);
            // A file asked for under its current version, and the fonts (they never change under
            // their names: family, script and weight), are kept by the browser; anything else is
            // asked for again each time and, unchanged, answered without its bytes.
            const bool kept = path.starts_with("fonts/") ||
                              (req.has_param("v") && req.get_param_value("v") == file.version);
            securityHeaders(res, kept ? "max-age=31536000, immutable" : "no-cache");
            res.set_header("ETag", file.etag);
            if (req.get_header_value("If-None-Match") == file.etag) {
                res.status = 304;
                return;
            }
            sendStatic(res, file.bytes, mimeTypeFor(path));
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
