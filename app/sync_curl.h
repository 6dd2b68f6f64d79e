#pragma once
// The desktop's way to the sync server: libcurl on a thread of its own, so a slow or absent
// network never holds up a frame.

#include <memory>
#include <string>

#include "profile/Sync.h"

namespace bowlful::app {

class CurlTransport : public sync::Transport {
public:
    explicit CurlTransport(std::string server);  // "http://host:port", no trailing /api
    ~CurlTransport() override;
    void start(const sync::Request& request) override;
    std::optional<sync::Response> poll() override;

    static constexpr long kConnectSeconds = 5, kRequestSeconds = 15;
    static constexpr std::size_t kMaxAnswerBytes = 512 * 1024;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bowlful::app
