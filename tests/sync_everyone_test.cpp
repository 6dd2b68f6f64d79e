// "How everyone did" on a day, asked of the server while it cannot answer: the days asked in
// vain are asked again once a sync gets through, a few a sync, and never over and over while
// the device is offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "profile/Sync.h"
#include "temp_dir.h"

namespace bowlful {
namespace {

constexpr const char* kEveryonePath = "/api/daily/";

// A network whose server answers as the test says at the moment, with no server behind it;
// it keeps what was sent.
class ScriptedNetwork : public sync::Transport {
public:
    std::function<sync::Response(const sync::Request&)> answer;
    std::vector<std::string> sent;
    void start(const sync::Request& r) override {
        sent.push_back(r.path);
        waiting_ = r;
    }
    std::optional<sync::Response> poll() override {
        if (!waiting_) return std::nullopt;
        const sync::Request r = *waiting_;
        waiting_.reset();
        return answer(r);
    }
    // The days asked since the last look, in the order asked.
    std::vector<std::string> daysAsked() {
        std::vector<std::string> days;
        for (const std::string& path : sent)
            if (path.starts_with(kEveryonePath)) days.push_back(path.substr(std::string(kEveryonePath).size()));
        sent.clear();
        return days;
    }

private:
    std::optional<sync::Request> waiting_;
};

sync::Response offline(const sync::Request&) {
    sync::Response r;
    r.failure = "Couldn't connect to server";
    return r;
}
sync::Response status(int code, std::string body = "{}") {
    sync::Response r;
    r.status = code;
    r.body = std::move(body);
    return r;
}
// The server up: a sync is taken, a day has its players, one it does not know is a 404.
sync::Response serverUp(const sync::Request& r) {
    if (r.path == "/api/sync") return status(200, "{\"secret\":\"" + std::string(64, 'a') + "\",\"device\":\"d1\"}");
    if (r.path == std::string(kEveryonePath) + "2026-12-01") return status(404, "{\"error\":\"no such day\"}");
    return status(200, "{\"players\":3,\"ranked\":2,\"par\":20}");
}

TEST(EveryoneAgain, DaysAskedInVainAreAskedAgainAfterASyncGetsThroughAFewASync) {
    TempDir dir("sync-everyone");
    std::string error;
    auto store = platform::PrefStore::open(dir.file("save.sqlite"), error);
    ASSERT_TRUE(store) << error;
    ScriptedNetwork net;
    sync::Client c(*store, "http://127.0.0.1:9", net);
    c.syncOnItsOwn(false);  // the test says when a sync goes
    double now = 0;
    const auto settle = [&] {
        for (int i = 0; i < 100 && !c.idle(); ++i) c.tick(now += 1);
        c.tick(now += 1);
    };
    // A player's device (only that asks how everyone did).
    net.answer = serverUp;
    c.ask(sync::Client::Op::Sync);
    settle();
    ASSERT_FALSE(c.kept().secret.empty()) << c.lastAnswer();
    net.daysAsked();

    // Asked while offline, while the server fails, and of a day the server does not know.
    std::vector<std::string> days;
    for (int d = 10; d <= 20; ++d) days.push_back("2026-12-" + std::to_string(d));  // 11 days
    net.answer = [](const sync::Request& r) {
        if (r.path.ends_with("-10")) return status(503, "{\"error\":\"down\"}");
        if (r.path.ends_with("-01")) return status(404, "{\"error\":\"no such day\"}");
        return offline(r);
    };
    for (const std::string& day : days) c.askEveryone(day);
    c.askEveryone("2026-12-01");
    settle();
    EXPECT_EQ(net.daysAsked().size(), days.size() + 1);
    for (int frame = 0; frame < 600; ++frame) {  // the views ask every frame
        for (const std::string& day : days) c.askEveryone(day);
        c.tick(now += 1);
    }
    EXPECT_EQ(net.daysAsked(), std::vector<std::string>{}) << "nothing goes again while offline";
    c.ask(sync::Client::Op::Sync);
    settle();
    EXPECT_EQ(net.daysAsked(), std::vector<std::string>{}) << "a sync that fails asks nothing again";

    // Back online: each sync that gets through asks again the newest days still unanswered.
    net.answer = serverUp;
    c.ask(sync::Client::Op::Sync);
    settle();
    const std::vector<std::string> newest(days.rbegin(), days.rbegin() + sync::Client::kEveryoneAgainPerSync);
    EXPECT_EQ(net.daysAsked(), newest);
    for (int frame = 0; frame < 100; ++frame) c.tick(now += 1);
    EXPECT_EQ(net.daysAsked(), std::vector<std::string>{}) << "once a sync";
    c.ask(sync::Client::Op::Sync);
    settle();
    EXPECT_EQ(net.daysAsked(), (std::vector<std::string>{"2026-12-12", "2026-12-11", "2026-12-10"}))
        << "the rest, not the day the server answered it does not know";
    for (const std::string& day : days) EXPECT_TRUE(c.everyoneOn(day)) << day;
    EXPECT_FALSE(c.everyoneOn("2026-12-01"));
    c.ask(sync::Client::Op::Sync);
    settle();
    EXPECT_EQ(net.daysAsked(), std::vector<std::string>{}) << "every day has its answer";
}

}  // namespace
}  // namespace bowlful
