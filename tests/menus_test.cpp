// The level menu, the shop panel's tabs and coin label, the rate button, and every panel
// reached the way a player reaches it.

#include <optional>

#include "board_fixture.h"
#include "menus/LevelMenu.h"
#include "menus/PanelShop.h"
#include "menus/Rate.h"
#include "platform/languages.h"
#include "platform/motion.h"
#include "profile/LevelRouting.h"
#include "shops/PricedBallShop.h"
#include "shops/RandomUnlockShop.h"

namespace bowlful::testing {
namespace {

using platform::GameObject;
using platform::PlayerPrefs;

// Label colours that expectPage compares whole, alpha included: black for a level that can be
// played, pale gold for a locked one.
constexpr platform::Color kBlack{0, 0, 0, 255};
constexpr platform::Color kPaleGold{233, 215, 133, 255};

// Each menu test goes the same way: openBoard stores the level and loads the scene, openMenu goes
// on from there through the top bar, and expectPage and numberLines read what came of it.
// SettingsPanel derives from this class for the same helpers.
class Menus : public BoardFixture {
protected:
    // Level10 plays level 1 here; `level` is the highest unlocked one (absent: not stored).
    void openBoard(std::optional<int> level) {
        // Without a level nothing is written, so a value stored earlier in the same test stays in
        // place. A case that needs the key absent has to run before those that store one.
        if (level) PlayerPrefs::SetInt("level", *level);
        h.load("Level10");
        h.frame();
        // The log is cleared last, after the load and the first frame, so the tests that expect an
        // empty log or count its lines see just what happens from here on.
        platform::Log::clear();
    }

    // The menu returned belongs to the scene loaded by this call. Each call loads the board again,
    // so a test takes a new reference for each case.
    LevelMenu& openMenu(std::optional<int> level) {
        openBoard(level);
        press("Canvas/TopBar/Levels");
        h.frame();
        return *h.find("Canvas/PanelLevels")->get<LevelMenu>();
    }

    // Looked up on each call and not kept, because openBoard replaces the scene and the list with
    // it.
    GameObject& items() { return button("Canvas/PanelLevels/Card/Items"); }

    // Checks the whole page: 25 items from `first`, unlocked up to `maxLive`.
    void expectPage(int first, int maxLive) {
        GameObject& page = items();
        // Fatal, because the loop below reads children 0 to 24. It leaves this helper only: the
        // calling test goes on after the failure.
        ASSERT_EQ(page.childCount(), 25);
        for (int p = 0; p < 25; ++p) {
            GameObject& item = *page.child(p);
            // Items stand in level order: on the page from 51, item 9 is level 60.
            const int level = first + p;
            SCOPED_TRACE("level " + std::to_string(level));
            // An item's children are read by position: 0 is the mark of the highest unlocked
            // level, 1 the number, 2 what shows on a locked level.
            const auto& label = *item.child(1)->get<platform::Text>();
            EXPECT_EQ(label.text, std::to_string(level));
            const bool locked = level > maxLive;
            // On the page from 51 with 60 unlocked, only item 9 has its mark. On a page that does
            // not hold level 60, such as 76 to 100, no item may have it.
            EXPECT_EQ(item.child(0)->activeSelf(), level == maxLive);
            EXPECT_EQ(item.child(2)->activeSelf(), locked);
            EXPECT_EQ(item.get<platform::Button>()->interactable, !locked);
            EXPECT_EQ(item.get<platform::Image>()->enabled, !locked);
            EXPECT_EQ(label.color, locked ? kPaleGold : kBlack);
        }
    }

    // The log's lines made of digits alone, in the order they were written; other lines are passed
    // over, so they cannot upset the comparison in the Home test.
    std::vector<std::string> numberLines() {
        std::vector<std::string> out;
        // An empty line has to be ruled out by itself, since find_first_not_of gives npos for it
        // as well. "75" is kept, "level 75" is not.
        for (const std::string& l : platform::Log::lines())
            if (!l.empty() && l.find_first_not_of("0123456789") == std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(Menus, FirstPageIsTheStandardPageHoldingTheHighestUnlockedLevel) {
    struct Case {
        std::optional<int> level;
        int first;
    };
    // 25 and 26 lie on either side of a page's edge. In whole numbers a page starts at (level - 1)
    // / 25 * 25 + 1: for 60 that is 59 / 25 = 2, so 51. The absent case comes first, while nothing
    // is stored.
    for (const Case& c : {Case{std::nullopt, 1}, Case{25, 1}, Case{26, 26}, Case{60, 51}}) {
        SCOPED_TRACE("level " + (c.level ? std::to_string(*c.level) : std::string("absent")));
        LevelMenu& menu = openMenu(c.level);
        const int maxLive = c.level.value_or(1);
        expectPage(c.first, maxLive);
        // Counted from 0 within the page: level 60 on the page from 51 is index 9.
        EXPECT_EQ(menu.indexItem, maxLive - c.first);
        EXPECT_TRUE(platform::Log::lines().empty());
    }
}

TEST_F(Menus, HomeCentresAndBackReturnsToTheStandardPage) {
    struct Step {
        char press;  // H home, L last, N next
        int first;   // first level shown afterwards
        // True while the page shown is reckoned from Home's centred one, also after Next has moved
        // on from it; false on a standard page.
        bool clickHome;
    };
    struct Case {
        int level;
        std::vector<Step> steps;
        std::vector<std::string> logged;
    };
    // Home puts the level in the middle, twelve items before it: 60 - 12 = 48. From there Last
    // goes to the standard page, 51, and only then a whole page back, to 26. Level 13 is the first
    // that can be centred (13 - 12 = 1); 12 stays on the standard page. The numbers logged are the
    // last level of the standard page, 75 or 25, once for each path that leaves a centred page.
    const Case cases[] = {
        {60, {{'H', 48, true}, {'L', 51, false}, {'L', 26, false}}, {"75"}},
        {60, {{'H', 48, true}, {'N', 73, true}, {'L', 48, true}, {'L', 51, false}}, {"75"}},
        {12, {{'H', 1, false}}, {}},
        {13, {{'H', 1, true}, {'L', 1, false}}, {"25"}},
        {1, {{'L', 1, false}, {'N', 26, false}}, {}},
    };
    for (const Case& c : cases) {
        LevelMenu& menu = openMenu(c.level);
        // Grows with each press, so a failure names the whole way to it, such as "HNL", and not
        // just the last button.
        std::string path;
        for (const Step& s : c.steps) {
            path += s.press;
            SCOPED_TRACE("level " + std::to_string(c.level) + " after " + path);
            press(std::string("Canvas/PanelLevels/Card/") + (s.press == 'H' ? "Home" : s.press == 'L' ? "Last" : "Next"));
            expectPage(s.first, c.level);
            EXPECT_EQ(menu.clickHome, s.clickHome);
        }
        // Compared once after the last step: the log has been gathering since openBoard cleared
        // it, so this covers the whole path.
        EXPECT_EQ(numberLines(), c.logged) << "level " << c.level;
    }
}

TEST_F(Menus, NextGoesOnThroughPagesOfLockedLevels) {
    openMenu(60);
    // The menu opens on 51 to 75, so the first press shows 76. Every level from there on is above
    // 60, and the pages must still move by 25 with all their items locked.
    for (int first : {76, 101, 126, 151, 176}) {
        press("Canvas/PanelLevels/Card/Next");
        expectPage(first, 60);
    }
}

TEST_F(Menus, AnUnlockedLevelStartsOnItsBoardALockedOneDoesNothing) {
    struct Case {
        int level;
        const char* scene;
    };
    // Level 10 is the highest unlocked one, so the last case tries the edge of what can be played.
    // It also leaves levelCurrent at 10, which the end of this test relies on.
    for (const Case& c : {Case{8, "Level6"}, Case{1, "Level1"}, Case{10, "Level7"}}) {
        openMenu(10);
        // With 10 unlocked the page starts at 1, so level 8 is child 7.
        ASSERT_TRUE(h.press(*items().child(c.level - 1)));
        h.frames(2);
        EXPECT_EQ(h.scene().name(), c.scene);
        EXPECT_EQ(PlayerPrefs::GetInt("levelCurrent", -1), c.level);
        EXPECT_EQ(board().snapshot().levelCurrent, c.level);
    }
    openMenu(10);
    // Child 10 is level 11, the first locked one. The press must report that nothing took it.
    EXPECT_FALSE(h.press(*items().child(10)));
    h.frames(2);
    EXPECT_EQ(h.scene().name(), "Level10");
    // The 10 is what the loop's last case stored; a locked item that started its level would have
    // made it 11.
    EXPECT_EQ(PlayerPrefs::GetInt("levelCurrent", -1), 10);
}

TEST_F(Menus, AStoredLevelNoPlayerCanHaveShowsTheNearestOneAndIsKept) {
    struct Case {
        int stored, maxLive, first;
    };
    // The page for the last level starts 24 below it because 1000000000 divides by 25, which makes
    // it the last item of its page. The stored 2000000000 still fits an int, so this case tests
    // the range and not an overflow.
    for (const Case& c : {Case{-5, 1, 1}, Case{0, 1, 1}, Case{2'000'000'000, kLastLevel, kLastLevel - 24}}) {
        SCOPED_TRACE(c.stored);
        // openMenu would not do here: it clears the log after the load, and the line counted below
        // may be written during the load. So the log is cleared first and the steps are spelled
        // out.
        platform::Log::clear();
        PlayerPrefs::SetInt("level", c.stored);
        h.load("Level10");
        h.frame();
        press("Canvas/TopBar/Levels");
        h.frame();
        expectPage(c.first, c.maxLive);
        // The board and the menu both read it: one line for the scene.
        int lines = 0;
        // Each comparison adds 0 or 1, so the sum is the number of lines that name both the key
        // and the stored value.
        for (const std::string& l : platform::Log::lines())
            lines += l.find("\"level\" " + std::to_string(c.stored)) != std::string::npos;
        EXPECT_EQ(lines, 1);
        // The nearest level is only shown. The save keeps the number it had, even after the menu
        // has been open.
        EXPECT_EQ(PlayerPrefs::GetInt("level", 1), c.stored);
        press("Canvas/PanelLevels/Card/Next");
        // For the largest stored value this page lies wholly past the last level, and it must
        // still show 25 numbered, locked items.
        expectPage(c.first + 25, c.maxLive);
    }
}

// --- shop panel --------------------------------------------------------------------------

TEST_F(Menus, ATabShowsItsPanelAndLightsItsLabelAndIconAndBar) {
    openBoard(std::nullopt);
    press("Canvas/TopBar/Shop");
    h.frame();
    GameObject& card = button("Canvas/PanelShop/Card");
    EXPECT_EQ(h.scene().selected(), card.find("Tab1"));
    // Checks all three tabs each time, not just the one pressed, so a tab that stays lit or a
    // panel left open beside the new one fails too.
    auto expectTab = [&](int k) {
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            const platform::Color colour = i == k ? PanelShop::kActiveTab : PanelShop::kIdleTab;
            GameObject& tab = *card.find("Tab" + n);
            EXPECT_EQ(card.find("Panel" + n)->activeSelf(), i == k) << "panel " << i;
            EXPECT_EQ(tab.child(0)->get<platform::Text>()->color, colour) << "tab " << i;
            EXPECT_EQ(tab.child(1)->get<platform::Image>()->color, colour) << "tab " << i;
            EXPECT_EQ(tab.find(PanelShop::kOpenMark)->activeSelf(), i == k) << "the open tab's bar, tab " << i;
        }
    };
    expectTab(1);  // as the scene sets it before any click
    // 2 and 1 are each pressed twice running: pressing the tab that is already open must leave it
    // open.
    for (int k : {2, 2, 3, 1, 1}) {
        SCOPED_TRACE("tab " + std::to_string(k));
        press("Canvas/PanelShop/Card/Tab" + std::to_string(k));
        expectTab(k);
    }
    press("Canvas/PanelShop/Card/Close");
    EXPECT_FALSE(button("Canvas/PanelShop").activeSelf());
}

TEST_F(Menus, CoinLabelShowsTheStoredBalanceByTheNextFrame) {
    openBoard(std::nullopt);
    press("Canvas/TopBar/Shop");
    h.frame();
    const auto& label = *button("Canvas/PanelShop/Card/Coins/Value").get<platform::Text>();
    EXPECT_EQ(label.text, "0");

    PlayerPrefs::SetInt("Coins", 900);
    // The balance is held in the store and in the running Game, so both are set; otherwise the
    // label and the shop could go by different amounts.
    Game::Instance->Coins = 900;
    h.frame();
    EXPECT_EQ(label.text, "900");
    ASSERT_TRUE(h.press(*button("Canvas/PanelShop/Card/Panel1/Shop/List").child(1)->child(2)));  // "B" for 500
    // Still the old amount right after the purchase: the label changes with the next frame and not
    // within the press. Then 900 - 500 gives 400.
    EXPECT_EQ(label.text, "900");
    h.frame();
    EXPECT_EQ(label.text, "400");
    press("Canvas/PanelShop/Card/Panel1/ShopBall/Draw");
    press("Canvas/PanelShop/Card/Panel1/ShopBall/DrawPanel/Card/Claim");
    h.frame();
    // Drawing a ball and claiming it took 300 from the 400 left.
    EXPECT_EQ(label.text, "100");
}

// --- rate button -------------------------------------------------------------------------

TEST_F(Menus, RateOpensTheStorePageWithTheIdentifierEncoded) {
    struct Case {
        const char* host;
        const char* id;
        const char* address;  // nullptr: nothing opens, one log line
    };
    // The first case keeps the settings the scene comes with. The second has a slash at the end of
    // the host, the third has none, and both must give a single slash before the path. In the
    // identifier, letters, digits and "-._~" stay as they are; other bytes become a percent sign
    // and two hex digits, so the two bytes of the UTF-8 "é" give %C3%A9.
    const Case cases[] = {
        {nullptr, nullptr, "https://play.google.com/store/apps/details?id=com.bowlful.game"},
        {"https://play.google.com/", "a-b_c.d~9", "https://play.google.com/store/apps/details?id=a-b_c.d~9"},
        {"https://store.example", "x y&z=1/\xC3\xA9#;$(rm)",
         "https://store.example/store/apps/details?id=x%20y%26z%3D1%2F%C3%A9%23%3B%24%28rm%29"},
        {"https://play.google.com", "", nullptr},
    };
    for (const Case& c : cases) {
        openBoard(std::nullopt);
        platform::Hooks::clearRecorded();
        Rate& rate = *button("Canvas/TopBar/Rate").get<Rate>();
        // Set after the load and before the press, since each case has a newly loaded button with
        // the scene's own settings.
        if (c.host) rate.settings = {c.host, c.id};
        press("Canvas/TopBar/Rate");
        if (c.address) {
            ASSERT_EQ(platform::Hooks::count(platform::HookKind::Url), 1) << c.address;
            EXPECT_EQ(platform::Hooks::recorded().back().detail, c.address);
        } else {
            EXPECT_EQ(platform::Hooks::count(platform::HookKind::Url), 0);
            EXPECT_EQ(platform::Log::lines().size(), 1u);
        }
    }
}

// --- reaching everything -----------------------------------------------------------------

TEST_F(Menus, EveryPanelAndShopOpensFromItsButtonInEveryBoardScene) {
    struct Case {
        const char* scene;
        int level;  // one the scene keeps (the early boards send other levels elsewhere)
    };
    const Case cases[] = {{"Level1", 1},   {"Level2", 2},   {"Level5", 3},   {"Level6", 5},
                          {"Level7", 10},  {"Level8", 20},  {"Level9", 50},  {"Level10", 110},
                          {"Level11", 140}, {"Level12", 170}, {"Level13", 210}, {"Level14", 300}};
    auto tap = [&](const std::string& path) {
        const platform::Vec3 at = button(path).position();
        // Pressed by its point on the screen and not by its path, so a button that lies under
        // something else fails here.
        EXPECT_TRUE(h.pressAt({at.x, at.y})) << path << " cannot be pressed where it shows";
        h.frame();
    };
    auto listSize = [&](const std::string& path) { return button(path).childCount(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        open(c.scene, c.level, c.level);
        ASSERT_EQ(h.scene().name(), c.scene);
        // The bowl's place is taken before any panel opens, so each later check asks about the
        // same point.
        const platform::Vec3 at = slot(1).position();
        // What a click on the first bowl would reach: never the bowl while a panel is open.
        auto bowlReached = [&] { return platform::hitTest(h.scene(), {at.x, at.y}) == slot(1).get<platform::Button>(); };
        // Without this the checks below would prove nothing: the bowl must be reachable now for a
        // later miss to be the panel's doing.
        EXPECT_TRUE(bowlReached());

        tap("Canvas/TopBar/Levels");
        EXPECT_EQ(listSize("Canvas/PanelLevels/Card/Items"), 25);
        EXPECT_FALSE(bowlReached());
        tap("Canvas/PanelLevels/Card/Close");
        EXPECT_FALSE(button("Canvas/PanelLevels").activeSelf());

        tap("Canvas/TopBar/Shop");
        EXPECT_EQ(listSize("Canvas/PanelShop/Card/Panel1/Shop/List"), 4);
        EXPECT_EQ(listSize("Canvas/PanelShop/Card/Panel1/ShopBall/List"), 4);
        EXPECT_FALSE(bowlReached());
        tap("Canvas/PanelShop/Card/Tab2");
        EXPECT_EQ(listSize("Canvas/PanelShop/Card/Panel2/ShopBowl/List"), 6);
        tap("Canvas/PanelShop/Card/Tab3");
        EXPECT_EQ(listSize("Canvas/PanelShop/Card/Panel3/ShopBack/List"), 5);
        tap("Canvas/PanelShop/Card/Close");
        EXPECT_FALSE(button("Canvas/PanelShop").activeSelf());

        tap("Canvas/TopBar/Balls");
        EXPECT_EQ(listSize("Canvas/PanelBalls/Card/List"), 4);
        EXPECT_FALSE(bowlReached());
        tap("Canvas/PanelBalls/Card/Close");
        EXPECT_FALSE(button("Canvas/PanelBalls").activeSelf());

        tap("Canvas/TopBar/Settings");
        EXPECT_FALSE(bowlReached());
        tap("Canvas/PanelSettings/Card/Close");
        EXPECT_FALSE(button("Canvas/PanelSettings").activeSelf());

        // Cleared for each scene; otherwise the count of one would hold for the first scene only.
        platform::Hooks::clearRecorded();
        tap("Canvas/TopBar/Rate");
        EXPECT_EQ(platform::Hooks::count(platform::HookKind::Url), 1);
        EXPECT_EQ(h.scene().name(), c.scene);
    }
}

// --- settings ------------------------------------------------------------------------------

class SettingsPanel : public Menus {
protected:
    // A fresh board with its settings open; the log holds only what this board said.
    void openSettings() {
        // Cleared before the load, unlike in openBoard, because the lines about stored values that
        // the tests count can be written while the board loads.
        platform::Log::clear();
        h.load("Level10");
        h.frame();
        press("Canvas/TopBar/Settings");
        h.frame();
        ASSERT_TRUE(button("Canvas/PanelSettings").activeSelf());
    }
    std::string row(const std::string& name, const char* part = "State") {
        return button("Canvas/PanelSettings/Card/" + name + "/" + part).get<platform::Text>()->text;
    }
    void pressRow(const std::string& name) {
        press("Canvas/PanelSettings/Card/" + name);
        h.frame();
    }
};

// Sound, vibration and symbols are the top bar's switches as well: whichever the player
// presses, the store, the row and the switch's off mark agree.
TEST_F(SettingsPanel, ASwitchRowAndItsTopBarSwitchAlwaysShowTheSameState) {
    struct Case {
        const char* row;
        const char* label;
        const char* topBar;
        const char* key;
        bool onAtFirst;
    };
    const Case cases[] = {{"SoundRow", "SOUND", "Sound", "IsSound", true},
                          {"VibrationRow", "VIBRATION", "Vibrate", "IsVibrate", true},
                          {"SymbolsRow", "SYMBOLS", "Symbols", "IsSymbols", false}};
    openSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(row(c.row, "Label"), c.label);
        auto expectOn = [&](bool on, const char* after) {
            EXPECT_EQ(row(c.row), on ? "ON" : "OFF") << after;
            EXPECT_EQ(button(std::string("Canvas/TopBar/") + c.topBar + "/Off").activeSelf(), !on) << after;
            // The fallback of -1 counts as off, so for "on" the key must really be stored as 1.
            EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1) == 1, on) << after;
        };
        // Only the row is read before the first press. expectOn also wants a 1 in the store for
        // "on", and a default that nobody has chosen need not be stored.
        EXPECT_EQ(row(c.row), c.onAtFirst ? "ON" : "OFF");
        pressRow(c.row);
        expectOn(!c.onAtFirst, "the row pressed");
        press(std::string("Canvas/TopBar/") + c.topBar);
        h.frame();
        expectOn(c.onAtFirst, "the top bar's switch pressed");
        pressRow(c.row);
        expectOn(!c.onAtFirst, "the row pressed again");
    }
}

// Reduced motion follows the system's wish until the player presses its row, which stores the
// opposite of what was in effect as the player's own choice; a stored value the game does not
// know follows the system, with a line in the log.
TEST_F(SettingsPanel, ReducedMotionFollowsTheSystemUntilThePlayerChooses) {
    for (const bool systemWish : {true, false}) {  // nothing stored yet
        platform::ReducedMotion::setSystemWish(systemWish);
        openSettings();
        EXPECT_EQ(platform::ReducedMotion::on(), systemWish);
        EXPECT_EQ(row("ReducedMotionRow"), systemWish ? "ON" : "OFF");
    }
    struct Case {
        int stored;
        bool systemWish;
        bool on;
    };
    // -1 follows the system, 0 is off and 1 is on. The 0 and 1 cases have the opposite system
    // wish, so they cannot pass by following it. 7 is tried with both wishes to show that it
    // follows.
    const Case cases[] = {{-1, true, true}, {-1, false, false}, {0, true, false}, {1, false, true},
                          {7, true, true},  {7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", system " + (c.systemWish ? "on" : "off"));
        PlayerPrefs::SetInt("IsReducedMotion", c.stored);
        platform::ReducedMotion::setSystemWish(c.systemWish);
        openSettings();
        EXPECT_EQ(platform::ReducedMotion::on(), c.on);
        EXPECT_EQ(row("ReducedMotionRow"), c.on ? "ON" : "OFF");
        EXPECT_EQ(logCount("Stored \"IsReducedMotion\" 7 is outside what the game can hold; read as following the system"),
                  c.stored == 7 ? 1 : 0);

        pressRow("ReducedMotionRow");
        // The press turns round what was in effect, not the stored number: a stored 7 with the
        // system's wish on was on, so 0 is stored.
        EXPECT_EQ(PlayerPrefs::GetInt("IsReducedMotion", -2), c.on ? 0 : 1) << "the player's own choice";
        EXPECT_EQ(platform::ReducedMotion::on(), !c.on);
        EXPECT_EQ(row("ReducedMotionRow"), c.on ? "OFF" : "ON");
        // The choice is now the opposite of c.on, so this makes the system disagree with it; had
        // the two agreed, the next check could not tell them apart.
        platform::ReducedMotion::setSystemWish(c.on);
        h.frame();
        EXPECT_EQ(platform::ReducedMotion::on(), !c.on) << "the choice holds whatever the system says";
        h.load("Level10");
        h.frame();
        EXPECT_EQ(platform::ReducedMotion::on(), !c.on) << "and on the next board";
    }
}

// The language row shows the language spoken, by its own name, and steps on to the next one
// the game has (round to the first), storing its code; a stored code the game does not have
// speaks the first language, said once in the log, and is kept until the player chooses.
TEST_F(SettingsPanel, TheLanguageRowShowsTheLanguageSpokenAndStepsThroughThoseTheGameHas) {
    const auto& all = platform::languages();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().code, "en");
    EXPECT_EQ(all.front().name, "English");
    for (const char* stored : {"", "en", "xx"}) {
        SCOPED_TRACE(std::string("stored \"") + stored + "\"");
        PlayerPrefs::SetString("language", stored);
        openSettings();
        EXPECT_EQ(row("LanguageRow", "Label"), "LANGUAGE");
        EXPECT_EQ(row("LanguageRow"), "English");
        EXPECT_EQ(platform::currentLanguage().code, "en");
        EXPECT_EQ(logCount("Stored \"language\" \"xx\" is outside what the game can hold; read as following the system"),
                  std::string(stored) == "xx" ? 1 : 0);
        // The fallback "?" is none of the stored values, so a key removed by the reading would
        // fail here as well.
        EXPECT_EQ(PlayerPrefs::GetString("language", "?"), stored) << "reading never writes";
        // Runs up to and including the size, so the last press wraps: with three languages the
        // indexes are 1, 2, 0. Each round ends on the first language.
        for (size_t i = 1; i <= all.size(); ++i) {
            pressRow("LanguageRow");
            const platform::Language& next = all[i % all.size()];
            EXPECT_EQ(PlayerPrefs::GetString("language", "?"), next.code);
            EXPECT_EQ(platform::currentLanguage().code, next.code);
            EXPECT_EQ(row("LanguageRow"), next.name);
        }
    }
}

// The about row shows the game's version; pressed, it opens the panel that says it again, names
// where the licences are and carries FreeType's credit, and closes the settings under it.
TEST_F(SettingsPanel, TheAboutRowShowsTheVersionAndOpensTheLicences) {
    openSettings();
    EXPECT_EQ(row("AboutRow", "Label"), "ABOUT");
    // Compared with the build's macro and not a written number, so a new version needs no change
    // here.
    EXPECT_EQ(row("AboutRow"), BOWLFUL_VERSION);
    EXPECT_FALSE(button("Canvas/PanelAbout").activeSelf());
    pressRow("AboutRow");
    EXPECT_FALSE(button("Canvas/PanelSettings").activeSelf());
    ASSERT_TRUE(button("Canvas/PanelAbout").activeSelf());
    auto text = [&](const char* name) { return button(std::string("Canvas/PanelAbout/Card/") + name).get<platform::Text>()->text; };
    EXPECT_EQ(text("Version"), std::string("Bowlful ") + BOWLFUL_VERSION);
    // Only the file's name is looked for, so the words around it can change; the credit below is
    // checked the same way.
    EXPECT_NE(text("Licences").find("LICENSES.txt"), std::string::npos);
    EXPECT_NE(text("Credit").find("The FreeType Project (www.freetype.org)"), std::string::npos);
    press("Canvas/PanelAbout/Card/Close");
    h.frame();
    EXPECT_FALSE(button("Canvas/PanelAbout").activeSelf());
}

}  // namespace
}  // namespace bowlful::testing
