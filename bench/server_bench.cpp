// The sync server under load: N clients (1 to 64), each a device of its own player on a
// keep-alive connection, sync as fast as they are answered for a few seconds; prints syncs per
// second and the p50/p99 latency. Run by bench/server_bench.sh, which starts the server on
// SQLite and on PostgreSQL and runs pgbench beside it.
//
//   server_bench PORT [SECONDS] [CLIENTS...]

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// One blocking connection and the secret that goes with it. `io` must stay declared before
// `stream`, which is built on it. Nothing here locks, so a client is used by one thread at a time.
struct Client {
    net::io_context io;
    beast::tcp_stream stream{io};
    std::string secret;

    explicit Client(unsigned short port) { stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port)); }

    std::string post(const std::string& path, const std::string& body) {
        // 11 is HTTP/1.1, where a connection stays open by default, so later posts reuse it and
        // the latency leaves out connecting.
        http::request<http::string_body> req{http::verb::post, path, 11};
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::content_type, "application/json");
        if (!secret.empty()) req.set(http::field::authorization, "Bearer " + secret);
        req.body() = body;
        // Sets Content-Length from the body, so it has to come after the body is assigned.
        req.prepare_payload();
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        if (res.result_int() != 200) throw std::runtime_error("the server answered " + std::to_string(res.result_int()) + ": " + res.body());
        return res.body();
    }
};

// A save as a device sends it: a few dozen lines, its wallet counting up.
std::string saveBody(const std::string& device, long n) {
    // The doubled backslash puts the two characters \n into the text, the JSON escape for a line
    // break; a raw line break inside a JSON string would be invalid. For n = 250 the save says
    // highest 90 and wallet 350 125.
    std::string s = "bowlful-replica 1\\nhighest " + std::to_string(40 + n % 100) + "\\nmilestones 0\\nolder 0 0\\n";
    s += "wallet " + device + " " + std::to_string(100 + n) + " " + std::to_string(n / 2) + "\\n";
    for (int b = 0; b < 12; ++b) s += "ball " + std::to_string(b) + "\\n";
    for (int l = 1; l < 30; ++l) s += "best " + std::to_string(l) + " " + std::to_string(10 + l) + "\\n";
    for (int d = 20800; d < 20830; ++d) s += "day " + std::to_string(d) + "\\n";
    return "{\"save\": \"" + s + "end\\n\"}";
}

// Expects the field written without spaces: the 10 characters of the key, colon and opening quote
// are skipped and the next 64 are the secret.
std::string secretOf(const std::string& json) {
    auto at = json.find("\"secret\":\"");
    return json.substr(at + 10, 64);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: server_bench PORT [SECONDS] [CLIENTS...]\n");
        return 2;
    }
    auto port = static_cast<unsigned short>(std::stoi(argv[1]));
    double seconds = argc > 2 ? std::stod(argv[2]) : 3;
    std::vector<int> counts;
    // Client counts start at the third argument, so SECONDS has to be given before them.
    for (int i = 3; i < argc; ++i) counts.push_back(std::stoi(argv[i]));
    if (counts.empty()) counts = {1, 4, 16, 64};
    std::printf("%8s %12s %10s %10s\n", "clients", "syncs/s", "p50 ms", "p99 ms");
    for (int n : counts) {
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < n; ++i) {
            clients.push_back(std::make_unique<Client>(port));
            // The first sync goes out without a secret, and its answer supplies the one that later
            // posts send. It runs before the clock starts, so registration is not measured.
            clients.back()->secret = secretOf(clients.back()->post("/api/sync", saveBody("bench" + std::to_string(i), 0)));
        }
        std::atomic<bool> stop{false};
        // Sized up front: each thread appends to its own inner vector only, so no lock is needed.
        std::vector<std::vector<double>> latencies(static_cast<std::size_t>(n));
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] {
                auto& c = *clients[static_cast<std::size_t>(i)];
                std::string device = "bench" + std::to_string(i);
                // Starts at 1 because the registering sync sent save 0.
                for (long k = 1; !stop; ++k) {
                    auto t0 = Clock::now();
                    try {
                        c.post("/api/sync", saveBody(device, k));
                    } catch (const std::exception& e) {
                        // Caught here because an exception leaving a thread would end the program.
                        // The failed client stops, the others go on, and only the round's first
                        // error is printed.
                        if (failures++ == 0) std::fprintf(stderr, "server_bench: %s\n", e.what());
                        return;
                    }
                    latencies[static_cast<std::size_t>(i)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
            });
        auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        stop = true;
        for (auto& t : threads) t.join();
        // Read after the joins, so requests still under way when `stop` was set count in both the
        // syncs and the time.
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> all;
        for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        // Takes the sample at rank q * size, rounded down: of 250 sorted latencies, p99 is index
        // 247. No samples give 0.
        auto at = [&](double q) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(q * static_cast<double>(all.size())))]; };
        std::printf("%8d %12.0f %10.2f %10.2f%s\n", n, static_cast<double>(all.size()) / elapsed, at(0.5), at(0.99),
                    failures ? "  (some clients failed)" : "");
        std::fflush(stdout);
    }
    return 0;
}
