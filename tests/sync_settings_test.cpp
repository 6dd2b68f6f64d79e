// The sync section's own rules, below what the end-to-end test against the server shows
// (tests/server/sync_settings_test.py): off sends nothing and is kept beside the save, and a
// code is typed the way the server reads codes, from the keys as from the on-screen grid.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menus/SyncSettings.h"
#include "platform/languages.h"
#include "platform/prefs.h"
#include "profile/Sync.h"
#include "scenes/ButtonWords.h"
#include "support/runner_fixture.h"
#include "temp_dir.h"

namespace bowlful {
namespace {

// A network with no server on it: every request fails as a cable pulled out would; the test
// counts what was sent.
class NoNetwork : public sync::Transport {
public:
    std::vector<std::string> sent;
    void start(const sync::Request& r) override {
        sent.push_back(r.path);
        waiting_ = true;
    }
    std::optional<sync::Response> poll() override {
        if (!waiting_) return std::nullopt;
        waiting_ = false;
        sync::Response r;
        r.failure = "Couldn't connect to server";
        return r;
    }

private:
    bool waiting_ = false;
};

TEST(SyncChoice, OffSendsNothingOnItsOwnOrAskedAndStaysOffInTheNextRun) {
    TempDir dir("sync-choice");
    const std::string path = dir.file("save.sqlite");
    std::string error;
    auto store = platform::PrefStore::open(path, error);
    ASSERT_TRUE(store) << error;
    NoNetwork net;
    {
        sync::Client c(*store, "http://127.0.0.1:9", net);
        ASSERT_TRUE(c.on()) << "a device syncs until the player says otherwise";
        c.setOn(false);
        for (double now : {0.0, 61.0, 3600.0}) c.tick(now);
        c.ask(sync::Client::Op::Link);
        c.ask(sync::Client::Op::Sync);
        c.tick(3700);
        EXPECT_TRUE(net.sent.empty()) << net.sent.front();
        EXPECT_TRUE(c.idle());
        EXPECT_TRUE(c.lastFailed());
        EXPECT_EQ(c.lastAnswer(), "off: sync is off on this device");
    }
    EXPECT_TRUE(sync::readKept(path).off);
    {
        sync::Client again(*store, "http://127.0.0.1:9", net);
        EXPECT_FALSE(again.on());
        again.tick(0);
        again.tick(100);
        EXPECT_TRUE(net.sent.empty()) << "off is forgotten in the next run";
        again.setOn(true);
        again.tick(101);
        EXPECT_EQ(net.sent, std::vector<std::string>{"/api/sync"}) << "on again, it syncs at once";
    }
    EXPECT_FALSE(sync::readKept(path).off);
}

TEST(SyncChoice, TheLastSyncInWordsIsInThePlayersLanguage) {
    sync::Kept k;
    k.lastResult = "synced";
    k.lastAt = 1000;
    struct Case {
        std::int64_t ago;
        const char* english;
    };
    for (const Case& c : {Case{30, "Synced just now"}, Case{60, "Synced 1 minute ago"}, Case{150, "Synced 2 minutes ago"},
                          Case{3599, "Synced 59 minutes ago"}, Case{3600, "Synced 1 hour ago"},
                          Case{7200, "Synced 2 hours ago"}})
        EXPECT_EQ(sync::resultInWords(k, k.lastAt + c.ago), c.english) << c.ago;
    k.lastResult = "offline: Couldn't connect to server";
    EXPECT_EQ(sync::resultInWords(k, k.lastAt), "Offline: your progress is kept here and sent when you are back");
    platform::useLanguage("de");
    k.lastResult = "refused: that pairing code was used already";
    EXPECT_EQ(sync::resultInWords(k, k.lastAt), "Der Server lehnte ab: that pairing code was used already")
        << "the server's own words stay as it wrote them";
    k.lastResult = "synced";
    EXPECT_EQ(sync::resultInWords(k, k.lastAt + 150), "Vor 2 Minuten synchronisiert");
    platform::useLanguage("en");
}

TEST(CodeEntryRules, ReadsWhatIsTypedAsTheServerReadsCodes) {
    struct Case {
        const char* typed;
        const char* code;  // what the entry holds after it
    };
    const Case cases[] = {
        {"k7qm2zxd", "K7QM2ZXD"},     // any case
        {"OIL", "011"},               // the look-alikes as the server reads them
        {"U-? ", ""},                 // no code has them
        {"ABCDEFGHJK", "ABCDEFGH"},   // a pairing code is whole at 8
    };
    for (const Case& c : cases) {
        CodeEntry e;
        e.Open(CodeEntry::Kind::Pairing);
        for (const char* p = c.typed; *p; ++p) e.type(*p);
        EXPECT_EQ(e.code(), c.code) << c.typed;
    }
    CodeEntry recovery;
    recovery.Open(CodeEntry::Kind::Recovery);
    for (int i = 0; i < 30; ++i) recovery.type('Z');
    EXPECT_EQ(recovery.code().size(), 26u);
    EXPECT_TRUE(recovery.whole());
    EXPECT_TRUE(recovery.erase());
    EXPECT_FALSE(recovery.whole());
}

using CodeKeys = testing::RunnerFixture;

// R and H are game keys and the digits pick bowls, but where a code is typed they type it.
TEST_F(CodeKeys, EveryKeyOfTheCodesAlphabetTypesIntoTheEntryAndBackspaceTakesOneBack) {
    run("load Level1\nsettle\n");
    auto* panel = h.scene().findPath("Canvas/PanelCode");
    ASSERT_NE(panel, nullptr);
    auto* entry = panel->get<CodeEntry>();
    entry->Open(CodeEntry::Kind::Pairing);
    run("frames 1\nkey r\nkey h\ntype 7q\nkey 0\ntype x\nkey backspace\ntype wz\n");
    EXPECT_EQ(entry->code(), "RH7Q0WZ");
    EXPECT_EQ(textAt("Canvas/PanelCode/Card/Typed"), "RH7Q-0WZ_");
    EXPECT_EQ(run("type u\n"), "type u: ignored, no code has U\n");
    run("type m\n");
    EXPECT_EQ(run("type n\n"), "type n: ignored, the code is whole\n");
    // The same from the grid, for a phone: each key types its symbol.
    run("key backspace\nclick Canvas/PanelCode/Card/KeyK\n");
    EXPECT_EQ(entry->code(), "RH7Q0WZK");
    run("key escape\nframes 1\n");
    EXPECT_FALSE(panel->activeSelf()) << "Esc leaves the entry";
    EXPECT_EQ(entry->code(), "") << "and forgets what was typed";
    EXPECT_EQ(run("type a\n"), "type a: ignored, nothing to type into\n");
}

// The section on a device whose network has no server: what each row says to a screen reader,
// and what the player reads when a request cannot go through.
class OfflineSection : public testing::RunnerFixture {
protected:
    static std::unique_ptr<platform::PrefStore> store() {
        static TempDir d("sync-rows");
        std::string error;
        return platform::PrefStore::open(d.file("save-" + std::to_string(++opened) + ".sqlite"), error);
    }
    static inline int opened = 0;
    OfflineSection() : RunnerFixture(store()) {}
    std::string said(const std::string& path) {
        const platform::GameObject* o = h.scene().findPath(path);
        return o ? ui::buttonWords(*o) : "(none)";
    }
};

TEST_F(OfflineSection, EachRowSaysItsStateAndAFailedRequestSaysWhyInWords) {
    NoNetwork net;
    sync::Client client(h.prefs(), "http://127.0.0.1:9", net);
    client.syncOnItsOwn(false);
    const sync::HostClient installed(&client);
    run("load Level1\nclick Canvas/TopBar/Settings\nframes 1\n");
    EXPECT_EQ(said("Canvas/PanelSettings/Card/SyncRow"), "Sync: on");
    run("click Canvas/PanelSettings/Card/SyncRow\nframes 1\n");
    const std::string card = "Canvas/PanelSync/Card/";
    EXPECT_EQ(said(card + "SyncSwitchRow"), "Sync: on");
    EXPECT_EQ(said(card + "LinkRow"), "Link a device: show a code");
    EXPECT_EQ(said(card + "DevicesRow"), "Linked devices: 1");

    run("click " + card + "LinkRow\nframes 1\n");
    EXPECT_EQ(textAt(card + "CodeNote"), "Asking the server…");
    while (!client.idle()) client.tick(0);
    run("frames 1\n");
    EXPECT_EQ(textAt(card + "CodeNote"), "Offline: this needs the server; try again when you are back");
    EXPECT_EQ(textAt(card + "Code").value_or(""), "") << "no code to show";
    EXPECT_EQ(textAt(card + "Status"), "Offline: your progress is kept here and sent when you are back")
        << "the sync the link needed first failed";

    run("click " + card + "SyncSwitchRow\nframes 1\n");
    EXPECT_EQ(said(card + "SyncSwitchRow"), "Sync: off");
    EXPECT_FALSE(locate(card + "LinkRow").shown);
    run("key escape\nframes 1\n");
    EXPECT_EQ(said("Canvas/PanelSettings/Card/SyncRow"), "Sync: off");
    EXPECT_EQ(textAt("Canvas/PanelSettings/Card/SyncRow/State"), "OFF");
}

}  // namespace
}  // namespace bowlful
