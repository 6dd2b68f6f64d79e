/*
 * Runs one HTTP request at a time on a worker thread, so the caller never waits on the network.
 * start() leaves a request in a single slot and wakes the worker, which takes it, runs it through
 * perform() with the lock released, and stores the answer for poll() to collect. One mutex guards
 * both slots and the stop flag; a separate atomic lets a running transfer see that the game is
 * closing.
 */
#include "app/sync_curl.h"

#include <curl/curl.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace bowlful::app {

namespace {

struct Transfer {
    std::string body;
    int retryAfter = -1;
    bool tooLong = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never passes the limit: with 524,000 bytes held, 288
    // more fit and 289 do not.
    if (t->body.size() + n > CurlTransport::kMaxAnswerBytes) {
        t->tooLong = true;
        return 0;  // stops the transfer
    }
    t->body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    constexpr std::string_view name = "retry-after:";
    if (line.size() > name.size()) {
        bool match = true;
        for (size_t i = 0; i < name.size() && match; ++i) match = std::tolower(static_cast<unsigned char>(line[i])) == name[i];
        if (match) {
            std::string_view v = line.substr(name.size());
            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
            int seconds = -1;
            // Parsing stops at the first non-digit, so "120" followed by the line end gives 120;
            // the date form of this header does not parse and leaves retryAfter at -1.
            if (std::from_chars(v.data(), v.data() + v.size(), seconds).ec == std::errc() && seconds >= 0) t->retryAfter = seconds;
        }
    }
    return size * count;
}

// A game on its way out does not wait for a slow server: the transfer stops.
int onProgress(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

sync::Response perform(CURL* curl, const std::string& server, const sync::Request& r, std::atomic<bool>& stopping) {
    Transfer t;
    // The handle is reused from request to request: the reset drops the last one's options, such
    // as POST, but keeps open connections.
    curl_easy_reset(curl);
    const std::string url = server + r.path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which do not mix with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, CurlTransport::kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, CurlTransport::kRequestSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    const std::string auth = "Authorization: Bearer " + r.secret;
    if (!r.secret.empty()) headers = curl_slist_append(headers, auth.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (r.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so r must outlive the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.body.size()));
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    sync::Response out;
    // An HTTP error such as 404 is still CURLE_OK here and goes back as a status with its body; a
    // transfer that broke off sets failure instead.
    if (code != CURLE_OK) {
        out.failure = t.tooLong ? "the server's answer is too long" : curl_easy_strerror(code);
        return out;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    out.status = static_cast<int>(status);
    out.body = std::move(t.body);
    out.retryAfter = t.retryAfter;
    return out;
}

}  // namespace

struct CurlTransport::Impl {
    std::string server;
    std::mutex m;
    std::condition_variable cv;
    std::optional<sync::Request> waiting;
    std::optional<sync::Response> done;
    bool stop = false;
    // Read by onProgress without the mutex during a transfer, while stop is what the worker checks
    // between requests.
    std::atomic<bool> stopping{false};
    std::thread worker;

    void run() {
        CURL* curl = curl_easy_init();
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [this] { return stop || waiting; });
            if (stop) break;
            // Taken out under the lock, so start() can fill the slot again while this one runs.
            const sync::Request r = std::move(*waiting);
            waiting.reset();
            lock.unlock();
            sync::Response answer;
            if (curl)
                answer = perform(curl, server, r, stopping);
            else
                answer.failure = "libcurl could not start";
            lock.lock();
            done = std::move(answer);
            cv.notify_all();
        }
        if (curl) curl_easy_cleanup(curl);
    }
};

CurlTransport::CurlTransport(std::string server) : impl_(std::make_unique<Impl>()) {
    while (!server.empty() && server.back() == '/') server.pop_back();
    impl_->server = std::move(server);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->worker = std::thread([this] { impl_->run(); });
}

CurlTransport::~CurlTransport() {
    {
        std::lock_guard lock(impl_->m);
        impl_->stop = true;
        impl_->stopping = true;
    }
    impl_->cv.notify_all();
    // Joined before impl_ is destroyed, since the worker uses its members to the end.
    impl_->worker.join();
}

void CurlTransport::start(const sync::Request& request) {
    std::lock_guard lock(impl_->m);
    impl_->done.reset();
    impl_->waiting = request;
    impl_->cv.notify_all();
}

std::optional<sync::Response> CurlTransport::poll() {
    std::lock_guard lock(impl_->m);
    auto d = std::move(impl_->done);
    // A moved-from optional still holds a value; without the reset the next poll would return a
    // hollow answer.
    impl_->done.reset();
    return d;
}

}  // namespace bowlful::app
