// bowlful-server: carries a player's progress between their devices. HTTP on Boost.Beast, the
// API under /api/ (server/Service), the page's folder beside it (--static), a store on SQLite or
// PostgreSQL (--store). See the README's "Sync server".

#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Json.h"
#include "server/Secrets.h"
#include "server/Results.h"
#include "server/Service.h"
#include "server/Store.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace bowlful::server {
namespace {

// 64 << 10 is 65536 bytes. read() sets this cap on each new parser, and the 413 message in
// onRead() quotes it as 64 KiB, so the two change together.
constexpr std::uint32_t kMaxBody = 64u << 10;
// 8 << 10 is 8192 bytes; the 431 message in onRead() quotes it as 8 KiB.
constexpr std::uint32_t kMaxHeader = 8u << 10;

// The defaults hold until run() overwrites them from the command line. Server then keeps its own
// copy, which the sessions on all threads only read.
struct Options {
    int port = 8080;
    std::string bind = "127.0.0.1";
    std::string store = "sqlite:bowlful-sync.sqlite";
    std::string staticDir;
    std::set<std::string> allowOrigins;
    bool trustProxy = false;  // behind nginx on this machine: the client is X-Real-IP
    int threads = 4;
    double timeout = 10;  // seconds for one request, from its first byte to the answer's last
    Limits limits;
};

void log(const std::string& line) {
    // One line at a time from any thread: stderr is unbuffered, one write per line.
    std::string l = line + "\n";
    std::fwrite(l.data(), 1, l.size(), stderr);
}

// Wall-clock time in seconds with a fraction, handed to Service as its clock.
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Each thread's own store connection.
thread_local Store* threadStore = nullptr;

// Looks up the last suffix, dot included: "app.min.js" gives ".js". The comparison is
// case-sensitive, so "A.PNG" falls through to application/octet-stream.
std::string contentType(const std::filesystem::path& p) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"}, {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},   {".png", "image/png"},                       {".svg", "image/svg+xml"},
        {".json", "application/json"},         {".webmanifest", "application/manifest+json"}, {".txt", "text/plain; charset=utf-8"},
        {".data", "application/octet-stream"}, {".ico", "image/x-icon"},                    {".woff2", "font/woff2"}};
    for (auto [ext, type] : types)
        if (p.extension() == ext) return type;
    return "application/octet-stream";
}

class Server;

// One connection, answering one request at a time: read(), onRead(), a serve method, respond(),
// then read() again. The handler of the pending operation holds the shared_ptr that keeps the
// session alive; when a handler returns without starting another operation, the last reference
// goes and the socket closes. Create it with make_shared, since shared_from_this() needs an owner.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Server& server);
    void start() { read(); }

private:
    void read();
    void onRead(beast::error_code ec);
    void respond(http::response<http::string_body> res, bool close);
    void error(http::status status, const std::string& message, bool close);
    void serveApi();
    void serveStatic();
    void cors(http::response<http::string_body>& res);

    beast::tcp_stream stream_;
    // Outlives the single request: a read may take in the first bytes of the next one, and they
    // wait here for the next parser.
    beast::flat_buffer buffer_;
    // A Beast parser reads one message only, so read() builds a new one in place for each request.
    std::optional<http::request_parser<http::string_body>> parser_;
    Server& server_;
    std::string address_;
};

// What all sessions share. It holds Service by reference, so the Service must outlive it; run()
// declares them in that order.
class Server {
public:
    Server(Options o, Service& s) : options(std::move(o)), service(s) {}
    Options options;
    Service& service;
};

Session::Session(tcp::socket socket, Server& server) : stream_(std::move(socket)), server_(server) {
    beast::error_code ec;
    // The overload with an error code does not throw when the client has already gone; the address
    // is then "?" in the log and in requests to Service.
    auto ep = stream_.socket().remote_endpoint(ec);
    address_ = ec ? "?" : ep.address().to_string();
}

void Session::read() {
    // This destroys the previous request, and with it every reference and string view into it, so
    // read() may run only once the previous answer is written.
    parser_.emplace();
    parser_->header_limit(kMaxHeader);
    parser_->body_limit(kMaxBody);
    // The whole request within the timeout: a client that sends nothing, or a byte a second,
    // is closed and holds nothing past it.
    stream_.expires_after(std::chrono::milliseconds(static_cast<long>(server_.options.timeout * 1000)));
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
}

void Session::onRead(beast::error_code ec) {
    // A client that closes between requests is the ordinary end of a kept-alive connection:
    // nothing to answer and nothing to log.
    if (ec == http::error::end_of_stream || ec == net::error::connection_reset || ec == net::error::eof) return;
    if (ec == beast::error::timeout) {
        log(address_ + " - closed: no whole request within the timeout");
        return;
    }
    // Requests that failed to parse are answered with close = true: the unread rest of the body
    // would otherwise be taken for the start of the next request.
    if (ec == http::error::body_limit) return error(http::status::payload_too_large, "the body is over 64 KiB", true);
    if (ec == http::error::header_limit) return error(http::status::request_header_fields_too_large, "the headers are over 8 KiB", true);
    if (ec) return error(http::status::bad_request, "not an HTTP request this server reads: " + ec.message(), true);
    auto& req = parser_->get();
    // The header counts only when the connection comes from this machine, where the proxy runs;
    // any other peer could write whatever it likes there.
    if (server_.options.trustProxy && (address_ == "127.0.0.1" || address_ == "::1")) {
        // The proxy's word for who the client is, when it is an address and nothing else.
        auto real = req["X-Real-IP"];
        // Only hex digits, dots and colons pass, so the value cannot bring spaces or line breaks
        // into the log line it starts.
        if (!real.empty() && real.size() <= 45 && real.find_first_not_of("0123456789abcdefABCDEF.:") == std::string::npos)
            address_ = std::string(real);
    }
    std::string target(req.target());
    // "/api/x" and exactly "/api" go to the API; "/apix" does not match and is looked up as a
    // file.
    if (target.rfind("/api/", 0) == 0 || target == "/api") return serveApi();
    serveStatic();
}

void Session::cors(http::response<http::string_body>& res) {
    auto& req = parser_->get();
    auto origin = req[http::field::origin];
    // An origin must match an --allow-origin value character for character. Without a match no
    // header is added, and the browser keeps the answer from the calling page.
    if (origin.empty() || !server_.options.allowOrigins.count(std::string(origin))) return;
    res.set(http::field::access_control_allow_origin, origin);
    // The answer names one origin, so a cache must not reuse it for a page from another.
    res.set(http::field::vary, "Origin");
    // Scripts from another origin cannot read Retry-After unless it is exposed by name.
    res.set(http::field::access_control_expose_headers, "Retry-After");
}

void Session::serveApi() {
    auto& req = parser_->get();
    std::string target(req.target());
    // A browser's preflight is answered here and never reaches Service; it carries no device
    // secret, so it must come before the authorization check.
    if (req.method() == http::verb::options) {
        auto origin = std::string(req[http::field::origin]);
        if (!server_.options.allowOrigins.count(origin)) return error(http::status::forbidden, "this origin is not allowed here", false);
        http::response<http::string_body> res{http::status::no_content, req.version()};
        cors(res);
        res.set(http::field::access_control_allow_methods, "GET, POST");
        res.set(http::field::access_control_allow_headers, "Authorization, Content-Type");
        // In seconds: the browser may reuse this answer for ten minutes before it asks again.
        res.set(http::field::access_control_max_age, "600");
        return respond(std::move(res), false);
    }
    Request r;
    r.method = std::string(req.method_string());
    // Service sees the path without its query: "/api/x?y=1" becomes "/api/x". With no '?', find()
    // gives npos and the whole target is kept.
    r.path = target.substr(0, target.find('?'));
    r.address = address_;
    // Moves the body out, leaving the parser's copy unspecified; the header fields stay usable for
    // cors() and keep_alive() below.
    r.body = std::move(req.body());
    auto auth = req[http::field::authorization];
    if (!auth.empty()) {
        // The 200-character limit covers the whole header value, scheme included. A request
        // without the header still goes on, with r.bearer left as it was, and Service decides.
        if (auth.rfind("Bearer ", 0) != 0 || auth.size() > 200)
            return error(http::status::unauthorized, "Authorization must be \"Bearer\" and the device secret", false);
        // 7 is the length of "Bearer " with its space.
        r.bearer = std::string(auth.substr(7));
    }
    // Uses the connection of whichever thread runs this handler, so it must run on one of the
    // threads started in run(). The call is synchronous: at most --threads requests are inside
    // Service at once.
    Reply rep = server_.service.handle(r, *threadStore);
    log(address_ + " " + r.method + " " + r.path + " " + std::to_string(rep.status) + " " + rep.reason);
    http::response<http::string_body> res{static_cast<http::status>(rep.status), req.version()};
    res.set(http::field::content_type, "application/json");
    res.set(http::field::cache_control, "no-store");
    // Zero means no wait is asked for, and the header is left out.
    if (rep.retryAfter) res.set(http::field::retry_after, std::to_string(rep.retryAfter));
    res.body() = std::move(rep.body);
    // Added to failures from Service too, so that a page on an allowed origin can read why it was
    // refused.
    cors(res);
    respond(std::move(res), !req.keep_alive());
}

void Session::serveStatic() {
    auto& req = parser_->get();
    if (server_.options.staticDir.empty()) return error(http::status::not_found, "this server serves only /api/", false);
    if (req.method() != http::verb::get && req.method() != http::verb::head)
        return error(http::status::method_not_allowed, "the page's files are only read", false);
    std::string path(req.target());
    // Drops a query or fragment before the file lookup: "/a.js?v=2" asks for "/a.js".
    path = path.substr(0, path.find_first_of("?#"));
    // Names the page's folder holds: no way out of it, nothing hidden.
    if (path.empty() || path[0] != '/' || path.find("..") != std::string::npos || path.find('\\') != std::string::npos ||
        path.find('%') != std::string::npos || path.find("/.") != std::string::npos)
        return error(http::status::not_found, "no such file", false);
    // A folder's address means its index page: "/" becomes "/index.html".
    if (path.back() == '/') path += "index.html";
    std::filesystem::path file = std::filesystem::path(server_.options.staticDir) / path.substr(1);
    std::error_code fec;
    // The error-code overload reports failure as false instead of throwing. A folder asked for
    // without its final slash is not a regular file and gets 404 too.
    if (!std::filesystem::is_regular_file(file, fec)) return error(http::status::not_found, "no such file", false);
    http::response<http::string_body> res{http::status::ok, req.version()};
    // Taken before file may become the .gz one, whose suffix would give application/octet-stream
    // in place of the real type.
    res.set(http::field::content_type, contentType(file));
    // The page's folder has NAME.gz beside each file: sent as is to a browser that takes gzip.
    auto gz = std::filesystem::path(file.string() + ".gz");
    // Set on the plain answer as well, so a cache that stored either form does not hand it to a
    // browser that needs the other.
    res.set(http::field::vary, "Accept-Encoding");
    if (req[http::field::accept_encoding].find("gzip") != std::string_view::npos && std::filesystem::is_regular_file(gz, fec)) {
        file = gz;
        res.set(http::field::content_encoding, "gzip");
    }
    // Names with a hash of their bytes never change them; the rest are asked for again.
    static const std::regex hashed(R"(\.[0-9a-f]{12}\.(js|wasm|data)$)");
    // Judged by the requested path, so the gzip form gets the same answer. "/app.0123456789ab.js"
    // may be kept for a year (31536000 seconds), an icon for a day, while "/index.html" is checked
    // with the server on each use and so can lead to newly named files.
    res.set(http::field::cache_control, std::regex_search(path, hashed)   ? "public, max-age=31536000, immutable"
                                        : path.rfind("/icons/", 0) == 0 ? "public, max-age=86400"
                                                                         : "no-cache");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    res.body() = bytes.str();
    if (req.method() == http::verb::head) {
        // HEAD reports the length GET would send. The size is taken before the body is cleared,
        // and respond() leaves a length that is already set, where prepare_payload() would count
        // the empty body.
        res.content_length(res.body().size());
        res.body().clear();
    }
    respond(std::move(res), !req.keep_alive());
}

void Session::error(http::status status, const std::string& message, bool close) {
    // Beast writes HTTP/1.1 as 11. It is fixed here because the request may not have parsed far
    // enough to give a version.
    http::response<http::string_body> res{status, 11};
    res.set(http::field::content_type, "application/json");
    res.set(http::field::cache_control, "no-store");
    Json body = jobj();
    body.set("error", jstr(message));
    res.body() = toText(body);
    // Before the header is complete, the Origin field may not have been read yet, so the CORS
    // headers are left out.
    if (parser_ && parser_->is_header_done()) cors(res);
    log(address_ + " - " + std::to_string(static_cast<int>(status)) + " " + message);
    respond(std::move(res), close);
}

// Each answer leaves through here. The write returns at once, so the message is held by a
// shared_ptr in the handler until the last byte is out. The deadline set in read() still runs
// during the write, so a client too slow to take the answer ends up in the error branch.
void Session::respond(http::response<http::string_body> res, bool close) {
    res.set(http::field::server, "bowlful-server");
    res.keep_alive(!close);
    if (!res.has_content_length()) res.prepare_payload();
    auto sp = std::make_shared<http::response<http::string_body>>(std::move(res));
    http::async_write(stream_, *sp, [self = shared_from_this(), sp, close](beast::error_code ec, std::size_t) {
        if (ec || close) {
            beast::error_code ignored;
            // Shuts the sending side after the answer's bytes; the socket itself closes when this
            // handler drops the last reference to the session.
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        // The next request is read only after this answer is written, which keeps answers in the
        // order of the requests.
        self->read();
    });
}

// Keeps one accept pending: each completion starts the next, directly or after the pause below.
// The handlers hold references to acceptor and server, which live in run() until its threads are
// joined.
void accept(tcp::acceptor& acceptor, Server& server) {
    // Each connection on a strand of its own: with several threads running the io_context, the
    // stream's timeout would otherwise close the socket on one thread while its read finishes
    // on another.
    acceptor.async_accept(net::make_strand(acceptor.get_executor()), [&](beast::error_code ec, tcp::socket socket) {
        if (!ec) {
            std::make_shared<Session>(std::move(socket), server)->start();
            return accept(acceptor, server);
        }
        // Out of file descriptors (a flood of connections): wait a little for some to close
        // rather than spin on the same error.
        log("bowlful-server: cannot accept: " + ec.message());
        // The handler holds the timer as well: destroyed at the end of this block, it would cancel
        // its wait and accept would run again at once.
        auto timer = std::make_shared<net::steady_timer>(acceptor.get_executor(), std::chrono::milliseconds(100));
        timer->async_wait([&, timer](beast::error_code) { accept(acceptor, server); });
    });
}

const char* kUsage =
    "usage: bowlful-server [--port N] [--bind ADDRESS] [--store sqlite:PATH|postgresql://…] [--static DIR]\n"
    "                      [--allow-origin ORIGIN]... [--trust-proxy] [--threads N] [--timeout SECONDS] [--code-ttl SECONDS]\n"
    "                      [--today YYYY-MM-DD]\n"
    "                      [--device-rate PER_SECOND] [--device-burst N] [--address-rate PER_SECOND] [--address-burst N]\n";

// Throws on a bad option or a failed start, and main() turns that into the usage text and exit
// code 2. Otherwise it returns 0, after --help or once SIGINT or SIGTERM has stopped the server.
int run(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i over the value, so the loop goes on with the next option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        auto number = [&]() {
            std::string v = value();
            std::size_t used = 0;
            double d = std::stod(v, &used);
            // stod stops at the first character it cannot use: for "8080x" it uses 4 of 5, and the
            // text is refused. The 1e9 ceiling fits an int, so large numbers cannot overflow the
            // casts below.
            if (used != v.size() || d < 0 || d > 1e9) throw std::invalid_argument(a + " takes a number, not \"" + v + "\"");
            return d;
        };
        // The casts to int drop a fraction: --threads 2.9 gives 2.
        if (a == "--port") o.port = static_cast<int>(number());
        else if (a == "--bind") o.bind = value();
        else if (a == "--store") o.store = value();
        else if (a == "--static") o.staticDir = value();
        else if (a == "--allow-origin") o.allowOrigins.insert(value());
        else if (a == "--trust-proxy") o.trustProxy = true;
        else if (a == "--threads") o.threads = std::max(1, static_cast<int>(number()));
        else if (a == "--timeout") o.timeout = std::max(0.1, number());
        else if (a == "--code-ttl") o.limits.codeTtl = static_cast<std::int64_t>(number());
        else if (a == "--today") {
            // The date the window of daily results is around, fixed (tests); else the clock's UTC date.
            const std::string v = value();
            const auto day = dayOfText(v);
            if (!day) throw std::invalid_argument("--today takes a date YYYY-MM-DD, not \"" + v + "\"");
            o.limits.fixedDay = *day;
        }
        else if (a == "--device-rate") o.limits.deviceRate = number();
        else if (a == "--device-burst") o.limits.deviceBurst = number();
        else if (a == "--address-rate") o.limits.addressRate = number();
        else if (a == "--address-burst") o.limits.addressBurst = number();
        else if (a == "--help") {
            std::cout << kUsage;
            return 0;
        } else throw std::invalid_argument("unknown option " + a);
    }
    // Checked before the cast to unsigned short below, which would turn 65536 into 0 and bind a
    // free port instead.
    if (o.port > 65535) throw std::invalid_argument("--port is 0 to 65535");
    if (!startSecrets()) throw std::runtime_error("libsodium did not start");
    if (!o.staticDir.empty() && !std::filesystem::is_directory(o.staticDir))
        throw std::invalid_argument("--static " + o.staticDir + " is not a folder");

    // One store connection per thread, opened before the port opens: a bad --store stops here.
    std::vector<std::unique_ptr<Store>> stores;
    for (int i = 0; i < o.threads; ++i) stores.push_back(openStore(o.store));

    Service service(o.limits, nowSeconds);
    Server server(o, service);
    // Declared after stores, service and server so that it is destroyed before them: sessions
    // still held by its pending handlers refer to the server.
    net::io_context io(o.threads);
    // make_address takes a numeric address, not a host name, and throws on anything else; a port
    // already in use throws as well.
    tcp::acceptor acceptor(io, tcp::endpoint(net::ip::make_address(o.bind), static_cast<unsigned short>(o.port)));
    accept(acceptor, server);
    net::signal_set signals(io, SIGINT, SIGTERM);
    // stop() makes run() return on each thread once its current handler ends. Connections waiting
    // on the network are dropped, not drained.
    signals.async_wait([&](beast::error_code, int) { io.stop(); });
    // The port actually bound (--port 0 picks a free one): tests and tools read this line.
    log("bowlful-server: listening on " + o.bind + ":" + std::to_string(acceptor.local_endpoint().port()) + ", store " +
        describeStore(o.store));
    std::vector<std::thread> threads;
    // Each thread takes its own copy of i, because the loop changes the variable while threads are
    // starting.
    for (int i = 0; i < o.threads; ++i)
        threads.emplace_back([&, i] {
            // Set before run(), since serveApi() dereferences it without a check.
            threadStore = stores[static_cast<std::size_t>(i)].get();
            // An exception thrown by a handler comes out of run(); calling run() again carries on
            // with the remaining work. A normal return means the server was stopped.
            for (;;) {
                try {
                    io.run();
                    return;
                } catch (const std::exception& e) {  // one connection's failure, not the server's
                    log(std::string("bowlful-server: ") + e.what());
                }
            }
        });
    // The threads use locals of this function by reference, so it must not return before they end.
    for (auto& t : threads) t.join();
    log("bowlful-server: stopped");
    return 0;
}

}  // namespace
}  // namespace bowlful::server

int main(int argc, char** argv) {
    try {
        return bowlful::server::run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bowlful-server: %s\n%s", e.what(), bowlful::server::kUsage);
        return 2;
    }
}
