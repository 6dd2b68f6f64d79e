// The five shops as a player uses them: buying ball skins, drawing skins, claiming and
// selecting them, and what the boards then wear.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <variant>

#include "board/ChildSlots.h"
#include "board_fixture.h"
#include "platform/motion.h"
#include "common/ButtonNote.h"
#include "support/runner_fixture.h"
#include "platform/resources.h"
#include "platform/storage_faults.h"
#include "scenes/Catalogues.h"
#include "scenes/Skins.h"
#include "shops/PricedBallShop.h"
#include "shops/RandomUnlockShop.h"

namespace bowlful::testing {
namespace {

using platform::GameObject;
using platform::PlayerPrefs;

// Scene paths of the shops. Panel1 holds both the priced list and the ball draw shop, so one tab
// shows the two together, while the ball sheet is a panel of its own outside the shop panel.
const std::string kCard = "Canvas/PanelShop/Card/";
const std::string kShop = kCard + "Panel1/Shop";
const std::string kShopBall = kCard + "Panel1/ShopBall";
const std::string kShopBowl = kCard + "Panel2/ShopBowl";
const std::string kShopBack = kCard + "Panel3/ShopBack";
const std::string kSheet = "Canvas/PanelBalls";
// Compared with whole log lines, so the wording must match to the last character.
const std::string kTooFew = "You don't have enough Coins!";

// Fixture that plays the shops through their buttons. A test sets the store and wallet with start,
// opens a panel, then reaches entries by shop path and index. It reads results back from three
// places: the entries' child objects, the stored keys, and the board's sprites.
class Shops : public BoardFixture {
public:
    ~Shops() override { PlayerPrefs::use(&h.prefs()); }  // before the stores of the cases go

    // An empty store for the next case of a table, as on a fresh install.
    void freshStore() {
        // Stores of earlier cases stay alive here until the fixture goes. PlayerPrefs is handed a
        // bare pointer, and because each store sits in its own unique_ptr, growing the vector
        // doesn't move it.
        stores_.push_back(platform::PrefStore::inMemory());
        PlayerPrefs::use(stores_.back().get());
    }

    // A board scene with `coins` stored and in the wallet, and the given keys set first.
    void start(int coins, std::initializer_list<std::pair<const char*, int>> ints = {}) {
        // Written before the scene opens, so that whatever the scene reads while loading is
        // already there. "Coins" comes last and would win over a "Coins" among the given keys.
        for (auto [key, value] : ints) PlayerPrefs::SetInt(key, value);
        PlayerPrefs::SetInt("Coins", coins);
        // The balance lives twice, in the store and in the running Game. From the second start on,
        // an instance may be left from the scene before, and without this line it could carry the
        // old balance into the new case.
        if (Game::Instance) Game::Instance->Coins = coins;
        open("Level10", 1, 20);
    }
    // Tab 1 is what the panel is expected to open on, so no tab is pressed for it. A frame passes
    // after each press, so that per-frame updates have run before a test looks.
    void openShop(int tab = 1) {
        press("Canvas/TopBar/Shop");
        h.frame();
        if (tab == 1) return;
        press(kCard + "Tab" + std::to_string(tab));
        h.frame();
    }
    void openSheet() {
        press("Canvas/TopBar/Balls");
        h.frame();
    }
    // The sheet keeps its list one level deeper, under its card. The fixture's button() serves
    // here to look up an object by path, whether or not it is a button.
    GameObject& list(const std::string& shop) { return button(shop == kSheet ? kSheet + "/Card/List" : shop + "/List"); }
    // The position in the list is also the number that ends the ownership key: entry 2 of a ball
    // shop goes with "itemIsPurchased2".
    GameObject& entry(const std::string& shop, int i) { return *list(shop).child(i); }
    // Children of an entry: 0 is the selection marker and 1 the skin's picture. In the priced
    // shops 2 is the buy button and 3 the select button; in the draw shops 2 is the cover of a
    // locked skin and 3 the second marker.
    GameObject& part(const std::string& shop, int i, int child) { return *entry(shop, i).child(child); }

    // Which entries show the selection markers (both markers on the draw shops' entries).
    std::vector<int> marked(const std::string& shop) {
        std::vector<int> out;
        // Child 3 is a select button in these two shops, visible on each owned skin, so comparing
        // it with the marker would fail for owned skins that aren't selected.
        const bool priced = shop == kShop || shop == kSheet;
        for (int i = 0; i < list(shop).childCount(); ++i) {
            const bool a = part(shop, i, 0).activeSelf();
            if (!priced) {
                EXPECT_EQ(a, part(shop, i, 3).activeSelf()) << shop << " entry " << i << ": markers apart";
            }
            if (a) out.push_back(i);
        }
        return out;
    }
    bool drawPanelShown(const std::string& shop) { return button(shop + "/DrawPanel").activeSelf(); }

    // The default of -1 tells a key that was not written from one that holds 0, so tests can
    // assert that an action left a key alone.
    int stored(const std::string& key) { return PlayerPrefs::GetInt(key, -1); }
    int wallet() { return Game::Instance->Coins; }

    std::vector<std::string> ballSprites() {
        std::vector<std::string> out;
        // A sprite's name starts with the letter of its sheet and an underscore, so the first two
        // characters, such as "C_", tell which skin a ball wears. Callers that take front() need a
        // board with at least one ball.
        for (const auto& l : board().ballLists())
            for (GameObject* ball : l) out.push_back(ball->get<platform::Image>()->sprite->name);
        return out;
    }
    std::string bowlSprite(int bowl) { return slot(bowl).child(slots::kBowlPicture)->get<platform::Image>()->sprite->name; }
    int linesWith(const std::string& text) {
        int n = 0;
        // Adds 1 for a line that holds the text, however many times it occurs within that line.
        for (const std::string& l : platform::Log::lines()) n += l.find(text) != std::string::npos;
        return n;
    }

private:
    // Owner of the stores PlayerPrefs is pointed at. Members are destroyed after the destructor's
    // body, which is why ~Shops can switch PlayerPrefs back to the harness's store in time.
    std::vector<std::unique_ptr<platform::PrefStore>> stores_;
};

// --- priced ball shops -------------------------------------------------------------------

struct PricedShop {
    // Serves the failure trace alone; the shop is found by its path.
    const char* name;
    std::string path;
    // Opens the panel the shop sits in, since the two are reached by different buttons of the top
    // bar.
    std::function<void(Shops&)> open;
    std::string panel;      // hidden after a selection by `Shop` only
    bool selectionCloses;
};

// Both shops sell the same skins under the same keys ("itemIsPurchased" plus index,
// "itemSelected", "strBall"), so one set of expectations can run over each. They differ in how
// they open and in whether a selection closes the panel.
std::vector<PricedShop> pricedShops() {
    return {{"Shop", kShop, [](Shops& s) { s.openShop(1); }, "Canvas/PanelShop", true},
            {"ShopBallnew", kSheet, [](Shops& s) { s.openSheet(); }, kSheet, false}};
}

// Runs each shop one coin below the price and exactly at it. With 499 the press must change
// nothing but the log and one animation trigger; with 500 the wallet ends at 0 and the skin is
// owned, though not selected.
TEST_F(Shops, BuyingNeedsTheWholePriceAndThenOffersTheSkin) {
    for (const PricedShop& shop : pricedShops()) {
        for (int coins : {499, 500}) {
            SCOPED_TRACE(std::string(shop.name) + " with " + std::to_string(coins));
            freshStore();
            start(coins);
            shop.open(*this);
            // Cleared after the shop has opened, so the exact comparisons below see what the press
            // alone logged and triggered.
            platform::Log::clear();
            platform::Hooks::clearRecorded();
            // The press itself must succeed even with too few coins: the buy button stays live,
            // and the refusal comes from what it calls.
            ASSERT_TRUE(h.press(part(shop.path, 1, 2)));  // "B", 500
            const bool bought = coins >= 500;
            EXPECT_EQ(platform::Hooks::count(platform::HookKind::AnimTrigger), bought ? 0 : 1);
            if (!bought) {
                EXPECT_EQ(platform::Hooks::recorded().back().detail, "NoCoins");
            }
            // A purchase logs the balance left, here 500 - 500 = "0"; a refusal logs the message
            // instead. Comparing the whole list also rules out further lines.
            EXPECT_EQ(platform::Log::lines(), std::vector<std::string>{bought ? "0" : kTooFew});
            EXPECT_EQ(wallet(), bought ? 0 : coins);
            EXPECT_EQ(stored("Coins"), bought ? 0 : coins);
            EXPECT_EQ(stored("itemIsPurchased1"), bought ? 1 : -1);
            // The buy button gives way to the select button in the same press, without a frame in
            // between.
            EXPECT_EQ(part(shop.path, 1, 2).activeSelf(), !bought);
            EXPECT_EQ(part(shop.path, 1, 3).activeSelf(), bought);
            // Buying must not select: the key stays unwritten and the marker stays on item 0.
            EXPECT_EQ(stored("itemSelected"), -1);
            EXPECT_EQ(marked(shop.path), std::vector<int>{0});
        }
    }
}

// Buys one skin in each priced shop, then restarts the level and expects both skins in all three
// ball shops. The second start keeps the same store, so the purchase of "C" has to survive that
// reload as well.
TEST_F(Shops, ABoughtSkinIsOwnedInEveryBallShopAfterARestart) {
    start(800);
    openShop(1);
    ASSERT_TRUE(h.press(part(kShop, 2, 2)));  // "C", 800
    start(500);
    openSheet();
    ASSERT_TRUE(h.press(part(kSheet, 1, 2)));  // "B", 500
    press("Canvas/PanelBalls/Card/Close");
    press("Canvas/BottomBar/Restart");
    // Gives the restart time to take effect before the rebuilt scene is used.
    h.frames(2);

    openSheet();
    for (const std::string& shop : {kSheet, kShop}) {
        // The sheet is open when the loop begins, so only the second round has to change panels.
        if (shop == kShop) {
            press("Canvas/PanelBalls/Card/Close");
            openShop(1);
        }
        for (int i : {1, 2}) {
            SCOPED_TRACE(shop + " entry " + std::to_string(i));
            EXPECT_FALSE(part(shop, i, 2).activeSelf());
            // Hidden is not enough: the buy button must also refuse presses, so that an owned skin
            // can't be paid for again.
            EXPECT_FALSE(part(shop, i, 2).get<platform::Button>()->interactable);
            EXPECT_TRUE(part(shop, i, 3).activeSelf());
        }
        // Entry 3 was not bought and must still be on sale, which shows that the checks above
        // don't pass merely because every buy button is gone.
        EXPECT_TRUE(part(shop, 3, 2).activeSelf());
    }
    // The draw shop reads the same ownership keys. There an owned skin has no cover, and the entry
    // itself is the button that selects it.
    for (int i : {1, 2}) {
        EXPECT_FALSE(part(kShopBall, i, 2).activeSelf());
        EXPECT_TRUE(entry(kShopBall, i).get<platform::Button>()->interactable);
    }
    EXPECT_FALSE(entry(kShopBall, 3).get<platform::Button>()->interactable);
}

// Starts with no coins and one owned skin, since selecting costs nothing. The marker and the
// disabled select button must move together from item 0 to item 2.
TEST_F(Shops, SelectingMovesTheMarkerAndTheSelectButtonsStoresTheSheet) {
    for (const PricedShop& shop : pricedShops()) {
        SCOPED_TRACE(shop.name);
        freshStore();
        start(0, {{"itemIsPurchased2", 1}});
        shop.open(*this);
        // Looks the button up on each call, so the same check serves before and after the press.
        auto selectable = [&](int i) { return part(shop.path, i, 3).get<platform::Button>()->interactable; };
        EXPECT_EQ(marked(shop.path), std::vector<int>{0});  // nothing stored: item 0
        EXPECT_FALSE(selectable(0));
        EXPECT_TRUE(selectable(2));
        ASSERT_TRUE(h.press(part(shop.path, 2, 3)));
        EXPECT_EQ(marked(shop.path), std::vector<int>{2});
        EXPECT_FALSE(selectable(2));
        EXPECT_TRUE(selectable(0));
        // A selection is stored twice: the index for the shops to mark, and the sheet's name for
        // the balls to wear. Index 2 goes with sheet "C".
        EXPECT_EQ(stored("itemSelected"), 2);
        EXPECT_EQ(PlayerPrefs::GetString("strBall", ""), "C");
        EXPECT_EQ(button(shop.panel).activeSelf(), !shop.selectionCloses);
        // The balls change on the frame after the selection, not within the press.
        h.frame();
        EXPECT_EQ(ballSprites().front().substr(0, 2), "C_");
    }
}

// --- draws -------------------------------------------------------------------------------

struct DrawShop {
    // Path of the shop's root, under which its Draw button, DrawPanel and List are found.
    std::string path;
    int tab;
    int price;
    // Whether a successful draw logs the balance left; the ball shop logs nothing.
    bool logsBalance;
    // The key without its ending; the index of the skin is added to it.
    const char* purchaseKey;
};

// The ball draw uses the same ownership keys as the priced ball shops, so a skin got in one counts
// as owned in the others. Bowls and backgrounds have families of their own.
const DrawShop kDraws[] = {{kShopBall, 1, 300, false, "itemIsPurchased"},
                           {kShopBowl, 2, 300, true, "bowlIsPurchased"},
                           {kShopBack, 3, 1000, true, "themeIsPurchased"}};

// Tries each draw at one coin below its price and at the price: 299 and 300, or 999 and 1000. A
// refused draw must leave wallet, store and panel alone; a paid one must empty the wallet and
// write one ownership key.
TEST_F(Shops, ADrawNeedsItsPriceTakesItAndUnlocksOneSkinNotOwned) {
    for (const DrawShop& d : kDraws) {
        for (int coins : {d.price - 1, d.price}) {
            SCOPED_TRACE(d.path + " with " + std::to_string(coins));
            freshStore();
            start(coins);
            openShop(d.tab);
            platform::Log::clear();
            platform::Hooks::clearRecorded();
            press(d.path + "/Draw");
            const bool drawn = coins >= d.price;
            EXPECT_EQ(drawPanelShown(d.path), drawn);
            EXPECT_EQ(wallet(), drawn ? 0 : coins);
            EXPECT_EQ(stored("Coins"), drawn ? 0 : coins);
            if (!drawn) {
                EXPECT_EQ(platform::Log::lines(), std::vector<std::string>{kTooFew});
                // Nothing was drawn, so there is no panel, result or confetti to check.
                continue;
            }
            EXPECT_EQ(platform::Log::lines(), d.logsBalance ? std::vector<std::string>{"0"} : std::vector<std::string>{});
            // Item 0 is owned from the start without a key, so it reads -1 and isn't counted. In a
            // fresh store the one key that reads 1 is therefore the skin just drawn, and its index
            // must be at least 1.
            int owned = 0, drawnIndex = -1;
            for (int i = 0; i < list(d.path).childCount(); ++i)
                if (stored(d.purchaseKey + std::to_string(i)) == 1) ++owned, drawnIndex = i;
            ASSERT_EQ(owned, 1);
            EXPECT_GE(drawnIndex, 1);
            // The image component holds the drawn skin from the press on, even while the spin
            // displays other pictures over it.
            EXPECT_EQ(button(d.path + "/DrawPanel/Card/Preview").get<platform::Image>()->sprite,
                      part(d.path, drawnIndex, 1).get<platform::Image>()->sprite);
            // The confetti waits for the drawn skin to show, after the spin.
            h.frame();
            EXPECT_EQ(platform::Hooks::count(platform::HookKind::Particles), 0);
            // Runs out the spin, then one frame more, on which the confetti is due.
            h.runFor(kDrawSpinSeconds);
            h.frame();
            EXPECT_EQ(platform::Hooks::count(platform::HookKind::Particles), 1);
            ASSERT_FALSE(platform::Hooks::recorded().empty());
            EXPECT_EQ(platform::Hooks::recorded().back().detail, "confetti");
            press(d.path + "/DrawPanel/Card/Claim");
        }
    }
}

// Separates owning from showing: the draw stores the skin as owned at once, yet its entry stays
// covered and can't be pressed until Claim. Leaving a single skin to draw makes the result known
// beforehand.
TEST_F(Shops, ClaimUnlocksTheDrawnEntryAndLeavesTheSelectionAlone) {
    start(300, {{"itemIsPurchased1", 1}, {"itemIsPurchased2", 1}});  // only "S" is left
    openShop(1);
    press(kShopBall + "/Draw");
    GameObject& drawn = entry(kShopBall, 3);
    EXPECT_EQ(stored("itemIsPurchased3"), 1);
    EXPECT_TRUE(drawn.child(2)->activeSelf());
    EXPECT_FALSE(h.press(drawn));
    // A frame's refresh reads a store in which the skin is already owned, and it must still not
    // lift the cover early.
    h.frame();
    EXPECT_TRUE(drawn.child(2)->activeSelf());

    // With one skin left, this first press of Claim closes the panel. When several are locked, as
    // in the spin test below, the first press during the spin merely shows the result.
    press(kShopBall + "/DrawPanel/Card/Claim");
    EXPECT_FALSE(drawPanelShown(kShopBall));
    EXPECT_FALSE(drawn.child(2)->activeSelf());
    EXPECT_EQ(marked(kShopBall), std::vector<int>{0});
    EXPECT_EQ(stored("itemSelected"), -1);

    // Once claimed, the entry takes the press it refused above, and selecting it closes the shop
    // panel.
    ASSERT_TRUE(h.press(drawn));
    EXPECT_EQ(marked(kShopBall), std::vector<int>{3});
    EXPECT_EQ(PlayerPrefs::GetString("strBall", ""), "S");
    EXPECT_FALSE(button("Canvas/PanelShop").activeSelf());
}

// The draw is made, paid and stored at the press; the panel then spins through the skins still
// locked before it shows the one drawn, and only then do the confetti and the claim come.
TEST_F(Shops, TheDrawPanelSpinsBeforeItShowsTheDrawnSkin) {
    // The three ways a spin can end: its time runs out, the player taps the panel, or the player
    // presses Claim early.
    enum class Reveal { Waiting, TappingThePanel, PressingClaim };
    // Indexed by the value of Reveal, so the order must match the enum.
    const char* const named[] = {"waiting", "tapping the panel", "pressing claim"};
    for (const DrawShop& d : kDraws) {
        for (Reveal how : {Reveal::Waiting, Reveal::TappingThePanel, Reveal::PressingClaim}) {
            SCOPED_TRACE(d.path + ", shown by " + named[static_cast<int>(how)]);
            freshStore();
            // Held in a local because start takes the key as a bare character pointer, which has
            // to stay valid during the call.
            const std::string owned = d.purchaseKey + std::string("4");
            start(d.price, {{owned.c_str(), 1}});
            openShop(d.tab);
            // Gathered before the draw, so the skin about to be drawn is among them. The spin may
            // pass over it, though it must not begin with it.
            std::set<const platform::Sprite*> locked;
            for (int i = 0; i < list(d.path).childCount(); ++i)
                if (part(d.path, i, 2).activeSelf()) locked.insert(part(d.path, i, 1).get<platform::Image>()->sprite);
            // Enough skins for the picture to change. The ball list has four entries, 0 to 3, so
            // key 4 matches none of them and exactly 1, 2 and 3 are locked there.
            ASSERT_GE(locked.size(), 3u);
            platform::Hooks::clearRecorded();
            press(d.path + "/Draw");

            // Stored at once, as without the spin.
            int drawn = -1;
            // Skips item 0, owned from the start, and 4, whose key this test wrote itself; what
            // remains is what the draw stored.
            for (int i = 1; i < list(d.path).childCount(); ++i)
                if (i != 4 && stored(d.purchaseKey + std::to_string(i)) == 1) drawn = i;
            ASSERT_GE(drawn, 1);
            EXPECT_EQ(stored("Coins"), 0);
            const platform::Sprite* result = part(d.path, drawn, 1).get<platform::Image>()->sprite;
            GameObject& preview = button(d.path + "/DrawPanel/Card/Preview");
            EXPECT_EQ(preview.get<platform::Image>()->sprite, result) << "the panel holds the result from the press";

            std::set<const platform::Sprite*> shown;
            // drawnSprite is what the player sees, as opposed to the sprite the image component
            // holds. The two must differ while the panel spins.
            EXPECT_NE(platform::drawnSprite(preview), result) << "the spin starts elsewhere";
            // Twenty frames must fit well within the spin: the checks after the loop still expect
            // no confetti and a covered entry.
            for (int f = 0; f < 20; ++f) {
                const platform::Sprite* now = platform::drawnSprite(preview);
                // Each picture must be one that was locked before the draw, so an owned skin,
                // which can't be won, never appears.
                EXPECT_TRUE(locked.count(now)) << "frame " << f << " shows a skin not on offer";
                shown.insert(now);
                h.frame();
            }
            EXPECT_GE(shown.size(), 2u) << "the picture changes while it spins";
            EXPECT_EQ(platform::Hooks::count(platform::HookKind::Particles), 0);
            EXPECT_TRUE(part(d.path, drawn, 2).activeSelf());

            if (how == Reveal::Waiting) h.runFor(kDrawSpinSeconds);
            if (how == Reveal::TappingThePanel) press(d.path + "/DrawPanel/Tap");
            if (how == Reveal::PressingClaim) press(d.path + "/DrawPanel/Card/Claim");
            // Checked before another frame runs: a tap or an early Claim has to show the result
            // within the press itself.
            EXPECT_EQ(platform::drawnSprite(preview), result);
            // A Claim pressed during the spin is used up by ending it. The panel stays open and
            // the skin covered until Claim is pressed again.
            EXPECT_TRUE(drawPanelShown(d.path)) << "shown, not yet claimed";
            EXPECT_TRUE(part(d.path, drawn, 2).activeSelf());
            h.frame();
            EXPECT_EQ(platform::drawnSprite(preview), result);
            EXPECT_EQ(platform::Hooks::count(platform::HookKind::Particles), 1);
            // More frames on the open panel must not fire the confetti a second time.
            h.frames(10);
            EXPECT_EQ(platform::Hooks::count(platform::HookKind::Particles), 1) << "one confetti a draw";

            // Now that the result is showing, Claim does its own work in all three cases: it
            // closes the panel and uncovers the entry.
            press(d.path + "/DrawPanel/Card/Claim");
            EXPECT_FALSE(drawPanelShown(d.path));
            EXPECT_FALSE(part(d.path, drawn, 2).activeSelf());
        }
    }
}

// The pictures the spin shows come from a sequence of the shop's own: the shared generator is
// left exactly where the draw alone leaves it, so every deal and draw after is as it was.
TEST_F(Shops, TheSpinTakesNothingFromTheSharedRandomGenerator) {
    for (const DrawShop& d : kDraws) {
        // Several seeds, because the number of tries a draw needs depends on the sequence.
        for (int seed : {1, 7, 12345}) {
            SCOPED_TRACE(d.path + " seed " + std::to_string(seed));
            freshStore();
            const std::string owned = d.purchaseKey + std::string("2");
            start(d.price, {{owned.c_str(), 1}});
            openShop(d.tab);
            const int count = list(d.path).childCount();
            // Seeded once the shop is open, so numbers taken by loading the scene or dealing the
            // board don't enter the comparison.
            platform::Random::initState(seed);
            press(d.path + "/Draw");
            // Taken right after the press and again after the spin, so a failure tells whether the
            // draw or the spin used extra numbers.
            const platform::Random::State atPress = platform::Random::state();
            h.runFor(kDrawSpinSeconds);
            const platform::Random::State afterSpin = platform::Random::state();

            // The draw alone: uniform picks over the catalogue until one not owned, the one drawn.
            platform::Random::initState(seed);
            // Replays the draw by hand from the same seed. If the sequence gave 2, 0, 3, the first
            // two picks would be thrown away as owned and 3 kept, having used three numbers. The
            // generator's state thus depends on the count of tries as well as on the result.
            int pick = 0;
            do {
                pick = platform::Random::range(0, count);
            } while (pick == 0 || pick == 2);  // owned from the start: the first skin, and "2"
            // The replay must land on the skin the shop stored; otherwise equal states would prove
            // little.
            EXPECT_EQ(stored(d.purchaseKey + std::to_string(pick)), 1);
            EXPECT_EQ(atPress, platform::Random::state());
            // Equal to the replayed state as well, so the frames of the spin took no number at
            // all.
            EXPECT_EQ(afterSpin, platform::Random::state());
        }
    }
}

// A sold-out shop must neither charge nor open its panel. It must also return at all, since
// picking at random until an unowned skin turns up would not end here.
TEST_F(Shops, WithEverythingOwnedADrawDoesNothing) {
    for (const DrawShop& d : kDraws) {
        SCOPED_TRACE(d.path);
        freshStore();
        // Six keys cover the longest list, the bowls. In the shorter ones the extra keys match no
        // entry.
        for (int i = 0; i < 6; ++i) PlayerPrefs::SetInt(d.purchaseKey + std::to_string(i), 1);
        // More than any draw costs, so a draw that does nothing can't be put down to a lack of
        // coins; the empty log rules out that message too.
        start(5000);
        openShop(d.tab);
        platform::Log::clear();
        press(d.path + "/Draw");
        EXPECT_FALSE(drawPanelShown(d.path));
        EXPECT_TRUE(platform::Log::lines().empty());
        EXPECT_EQ(wallet(), 5000);
        EXPECT_EQ(stored("Coins"), 5000);
    }
}

// Varies the seed while four of the five bowls that can be drawn are already owned. Whatever the
// sequence starts with, the draw has to keep picking until it reaches item 3.
TEST(ShopDraw, WithOneSkinLeftEveryDrawYieldsIt) {
    for (int seed = 0; seed < 8; ++seed) {
        platform::Harness h;
        registerGameScenes(h.engine());
        for (int i : {1, 2, 4, 5}) PlayerPrefs::SetInt("bowlIsPurchased" + std::to_string(i), 1);
        PlayerPrefs::SetInt("Coins", 300);
        h.load("Level10");
        h.frame();
        h.press(*h.find("Canvas/TopBar/Shop"));
        h.frame();
        h.press(*h.find(kCard + "Tab2"));
        h.frame();
        // Seeded just before the press, so the draw starts at the beginning of the seed's
        // sequence.
        platform::Random::initState(seed);
        h.press(*h.find(kShopBowl + "/Draw"));
        // rang holds the index of the skin drawn, which must agree with the key stored below.
        EXPECT_EQ(h.find(kShopBowl)->get<ShopBowl>()->rang, 3) << "seed " << seed;
        EXPECT_EQ(PlayerPrefs::GetInt("bowlIsPurchased3", 0), 1);
    }
}

// --- a purchase is one commit --------------------------------------------------------------

// What the store says about the wallet and the skins owned.
struct Holdings {
    // Reads -1 after a lookup in a store without the key; 0 remains only when the store could not
    // be opened.
    int coins = 0;
    std::set<std::string> owned;  // ownership keys that read 1
};

// Opens the store anew from its file, so it sees what was really kept and not what a process had
// in memory. The store closes again on return, which leaves the file free for the next child
// process.
Holdings holdingsIn(const std::string& path) {
    std::string error;
    auto store = platform::PrefStore::open(path, error);
    EXPECT_TRUE(store) << error;
    Holdings h;
    if (!store) return h;
    h.coins = store->getInt("Coins", -1);
    const auto& c = shopCatalogues();
    // Sizes come from the catalogues, so a skin added there is covered without a change here.
    const std::pair<const char*, size_t> families[] = {
        {"itemIsPurchased", c.balls.size()}, {"bowlIsPurchased", c.bowls.size()}, {"themeIsPurchased", c.backgrounds.size()}};
    for (auto [prefix, size] : families)
        for (size_t i = 0; i < size; ++i)
            if (store->getInt(prefix + std::to_string(i), 0) == 1) h.owned.insert(prefix + std::to_string(i));
    return h;
}

// Kills the game at every write and sync of a purchase, one child process per point, for
// every kind of purchase until the catalogues are sold out: each time the store holds the
// coins and the skins of before, or of after, never a mix.
TEST(ShopKills, AKillAtAnyWriteOfABuyOrADrawTakesTheCoinsAndGivesTheSkinOrNeither) {
    // Done before any store is opened and before the first fork, so each child inherits it.
    platform::storage_faults::install();
    platform::Log::setEcho(false);
    const auto& balls = shopCatalogues().balls;
    // Which skins each catalogue owns from the start.
    auto ownedFromStart = [](const auto& list) {
        // Plain flags by index. Skins owned from the start may have no key in the store, so they
        // have to be known apart from it.
        std::vector<bool> out;
        for (const auto& e : list) out.push_back(e.owned);
        return out;
    };
    // One kind of purchase: where it is pressed, the family of keys it may add to, and which skins
    // of that family can't be bought because they are given.
    struct Action {
        const char* name;
        int tab;
        std::string shop;
        const char* prefix;
        std::vector<bool> given;
    };
    // The first two actions share one family, so each ball skin bought by one leaves fewer for the
    // other; the loop below looks afresh at what is left before each purchase.
    const Action actions[] = {
        {"priced buy", 1, kShop, "itemIsPurchased", ownedFromStart(balls)},
        {"ball draw", 1, kShopBall, "itemIsPurchased", ownedFromStart(balls)},
        {"bowl draw", 2, kShopBowl, "bowlIsPurchased", ownedFromStart(shopCatalogues().bowls)},
        {"background draw", 3, kShopBack, "themeIsPurchased", ownedFromStart(shopCatalogues().backgrounds)}};
    // The process id keeps test runs at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "/bowlful_kills_" + std::to_string(::getpid());
    int kills = 0, purchases = 0;
    // The count of kills is tested between passes, so a pass that has begun runs until everything
    // is sold. Four passes bound the run if purchases make few writes.
    for (int pass = 0; pass < 4 && kills < 200; ++pass) {
        // The endings are those of SQLite's write-ahead log and shared memory files. A log left
        // behind could bring old contents back into the new database.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
        {
            std::string error;
            // Opened in a scope of its own, so the parent has closed the store before it forks.
            auto store = platform::PrefStore::open(path, error);
            ASSERT_TRUE(store) << error;
            store->setInt("Coins", 100000);
        }
        // A round that finds something to buy sets the flag back to false; the loop ends after a
        // round in which all four actions had nothing left.
        for (bool sold = false; !sold;) {
            sold = true;
            for (const Action& a : actions) {
                // Read from the file for each action, since the action before may have taken the
                // last skin of a shared family.
                Holdings before = holdingsIn(path);
                int item = -1;  // the priced shop's first skin not owned
                size_t left = 0;
                // Counts the skins still to be had. The first of them is the one the priced shop
                // will buy; for a draw the count alone matters, as any of them may come.
                for (size_t i = 0; i < a.given.size(); ++i)
                    if (!a.given[i] && !before.owned.count(a.prefix + std::to_string(i))) {
                        ++left;
                        if (item < 0) item = static_cast<int>(i);
                    }
                if (left == 0) continue;
                sold = false;
                const int price = a.shop == kShop ? balls[static_cast<size_t>(item)].price
                                  : a.shop == kShopBack ? 1000
                                                        : 300;
                // Repeats one purchase, killed one write later each time. If the change became
                // lasting at the fourth write, children 1 to 3 would leave the store as it was and
                // the fourth would leave it bought, ending the loop there.
                for (int n = 1;; ++n) {
                    SCOPED_TRACE(std::string(a.name) + " killed at write " + std::to_string(n));
                    // The kill has to end a whole process, as a real one would, while the parent
                    // survives to read the file. The parent has no store open at this point, so
                    // the child shares no open database with it.
                    const pid_t child = ::fork();
                    ASSERT_GE(child, 0);
                    if (child == 0) {
                        std::string error;
                        auto store = platform::PrefStore::open(path, error);
                        // _exit skips the parent's inherited destructors and output buffers. The
                        // status 2 reaches the parent, where the check for 0 fails.
                        if (!store) ::_exit(2);
                        platform::Harness h(std::move(store));
                        registerGameScenes(h.engine());
                        h.load("Level10");
                        h.frame();
                        h.press(*h.find("Canvas/TopBar/Shop"));
                        h.frame();
                        if (a.tab > 1) h.press(*h.find(kCard + "Tab" + std::to_string(a.tab)));
                        h.frame();
                        // Armed once the scene and the tab are up, so writes made while loading
                        // don't count and n numbers the writes of the purchase alone.
                        platform::storage_faults::killAtWrite(n);
                        if (a.shop == kShop) {
                            h.press(*h.find(kShop + "/List")->child(item)->child(2));
                        } else {
                            // The draw pays and stores; Claim follows so that any writes it makes
                            // are among the points tried too.
                            h.press(*h.find(a.shop + "/Draw"));
                            h.frame();
                            h.press(*h.find(a.shop + "/DrawPanel/Card/Claim"));
                        }
                        // Reached when the purchase needed fewer than n writes; the child then
                        // exits with 0, which tells the parent that no point is left to try.
                        platform::storage_faults::killAtWrite(0);
                        ::_exit(0);
                    }
                    int status = 0;
                    // The child must be gone before the parent opens the file.
                    ASSERT_EQ(::waitpid(child, &status, 0), child);
                    const Holdings after = holdingsIn(path);
                    std::vector<std::string> gained;
                    // Both sets are sorted, as set_difference and includes require.
                    std::set_difference(after.owned.begin(), after.owned.end(), before.owned.begin(), before.owned.end(),
                                        std::back_inserter(gained));
                    // A purchase may add a skin but must not lose one owned before.
                    EXPECT_TRUE(std::includes(after.owned.begin(), after.owned.end(), before.owned.begin(),
                                              before.owned.end()));
                    // Unchanged coins mean the purchase did not take hold, so no skin may have
                    // appeared. Any other balance must be lower by exactly the price and come with
                    // exactly one skin of the right family.
                    if (after.coins == before.coins) {
                        EXPECT_TRUE(gained.empty()) << "a skin for nothing: " << gained.front();
                    } else {
                        EXPECT_EQ(after.coins, before.coins - price);
                        ASSERT_EQ(gained.size(), 1u) << "coins taken for " << gained.size() << " skins";
                        EXPECT_EQ(gained[0].rfind(a.prefix, 0), 0u) << gained[0];
                        // Only the priced buy knows its skin beforehand; a draw may give any that
                        // is left.
                        if (a.shop == kShop) {
                            EXPECT_EQ(gained[0], a.prefix + std::to_string(item));
                        }
                    }
                    before = after;
                    purchases += !gained.empty();
                    // The child got through without being killed, so the purchase must be
                    // complete, and higher values of n would meet no further write.
                    if (WIFEXITED(status)) {
                        ASSERT_EQ(WEXITSTATUS(status), 0);
                        EXPECT_EQ(gained.size(), 1u) << "the purchase that got through took nothing";
                        break;
                    }
                    ASSERT_TRUE(WIFSIGNALED(status));
                    ++kills;
                    // Stops a purchase that is killed again and again without ever taking hold,
                    // which would otherwise loop for good.
                    ASSERT_LT(n, 50) << "the purchase never got through";
                    if (!gained.empty()) break;  // killed after its commit: bought all the same
                }
            }
        }
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    // Guards the test itself: with too few kills it would pass without having tried much.
    EXPECT_GE(kills, 200) << "over " << purchases << " purchases";
    std::printf("%d kills over %d purchases\n", kills, purchases);
}

// --- selections the boards wear ----------------------------------------------------------

TEST_F(Shops, ABallSelectionReskinsTheBoardOnTheNextFrameWithoutAReload) {
    start(0, {{"itemIsPurchased1", 1}});
    openShop(1);
    // A mark on the living scene. A rebuilt Canvas would not carry it, so finding it again after
    // the frame proves there was no reload.
    button("Canvas").tag = "before";
    ASSERT_TRUE(h.press(entry(kShopBall, 1)));
    EXPECT_EQ(PlayerPrefs::GetString("strBall", ""), "B");
    EXPECT_EQ(stored("itemSelected"), 1);
    EXPECT_FALSE(button("Canvas/PanelShop").activeSelf());
    // Within the press the balls still wear the old sheet; the change is due on the next frame.
    EXPECT_EQ(ballSprites().front().substr(0, 2), "A_");
    h.frame();
    EXPECT_EQ(button("Canvas").tag, "before");
    for (const std::string& name : ballSprites()) EXPECT_EQ(name.substr(0, 2), "B_");

    // Tapping the selected skin again keeps its markers and stores it again.
    PlayerPrefs::SetString("strBall", "A");
    openShop(1);
    ASSERT_TRUE(h.press(entry(kShopBall, 1)));
    EXPECT_EQ(marked(kShopBall), std::vector<int>{1});
    EXPECT_EQ(PlayerPrefs::GetString("strBall", ""), "B");
    EXPECT_FALSE(button("Canvas/PanelShop").activeSelf());
}

TEST_F(Shops, DrawClaimAndSelectABowlTheReloadedBoardWearsIt) {
    start(300);
    openShop(2);
    press(kShopBowl + "/Draw");
    // The draw isn't seeded, so the index is read from the shop itself and used in everything that
    // follows.
    const int drawn = h.find(kShopBowl)->get<ShopBowl>()->rang;
    ASSERT_GE(drawn, 1);
    h.runFor(kDrawSpinSeconds);  // the card shows the bowl drawn
    press(kShopBowl + "/DrawPanel/Card/Claim");
    ASSERT_TRUE(h.press(entry(kShopBowl, drawn)));
    EXPECT_FALSE(button("Canvas/PanelShop").activeSelf());
    // The index in the catalogue and the number of the bowl's picture are separate values: the
    // shop marks by the index in "bowlSelected", the board dresses by the number in "idBowl".
    const int number = shopCatalogues().bowls[static_cast<size_t>(drawn)].number;
    EXPECT_EQ(stored("bowlSelected"), drawn);
    EXPECT_EQ(stored("idBowl"), number);

    button("Canvas").tag = "before";  // gone once the scene is built anew
    h.frames(2);
    ASSERT_EQ(button("Canvas").tag, "");
    // The upper end is included: bowls run from 0 to N, and each of them must wear the new skin.
    for (int bowl = 0; bowl <= board().profile().N; ++bowl) EXPECT_EQ(bowlSprite(bowl), "bowl" + std::to_string(number));
    EXPECT_EQ(wallet(), 0);
    // The shop in the rebuilt scene must find the selection and the lifted cover from the store.
    openShop(2);
    EXPECT_EQ(marked(kShopBowl), std::vector<int>{drawn});
    EXPECT_FALSE(part(kShopBowl, drawn, 2).activeSelf());
}

// Every shelf of every shop and of the ball sheet stands in the middle of its card: a last row
// with fewer items than the others (the backgrounds: a row of three over two) is centred under
// the full rows, as much room to its left as to its right.
TEST_F(Shops, EveryRowOfEveryShopIsCentredUnderTheFullOnes) {
    start(0);
    // Tab 0 stands for the ball sheet, which has no tab in the shop panel.
    for (const auto& [shop, tab] : std::vector<std::pair<std::string, int>>{
             {kShop, 1}, {kShopBall, 1}, {kShopBowl, 2}, {kShopBack, 3}, {kSheet, 0}}) {
        open("Level10", 1, 20);
        if (tab == 0) openSheet();
        else openShop(tab);
        GameObject& grid = list(shop);
        // Rounding the height to a whole number puts items of one row under one key even if their
        // heights differ by a fraction, as 99.8 and 100.2 do.
        std::map<long, std::pair<float, float>> rows;  // by height: leftmost and rightmost centre
        for (const auto& item : grid.children())
            if (item->activeSelf()) {
                const platform::Vec3 at = platform::drawnPosition(*item);
                // The first item of a row becomes both its ends; later ones push the ends outward.
                // Centres are enough because items of equal width leave equal room when their
                // centres are balanced.
                auto [it, fresh] = rows.try_emplace(std::lround(at.y), at.x, at.x);
                it->second = {std::min(it->second.first, at.x), std::max(it->second.second, at.x)};
            }
        ASSERT_FALSE(rows.empty()) << shop;
        // With outer centres at 140 and 400 the middle is 270, which must be within one unit of
        // the grid's own position.
        for (const auto& [y, ends] : rows)
            EXPECT_NEAR((ends.first + ends.second) / 2, grid.position().x, 1.0f) << shop << ": the row at height " << y;
    }
}

TEST_F(Shops, ABackgroundSelectionReloadsAndTheBoardShowsIt) {
    start(0, {{"themeIsPurchased3", 1}});
    openShop(3);
    ASSERT_TRUE(h.press(entry(kShopBack, 3)));
    // The index counts from 0 and the picture names from 1, so entry 3 stores "Back4".
    EXPECT_EQ(stored("themeSelected"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("isTheme", ""), "Back4");
    button("Canvas").tag = "before";
    // Unlike a ball skin, a background is put on by rebuilding the scene; the lost tag shows that
    // this happened.
    h.frames(2);
    ASSERT_EQ(button("Canvas").tag, "");
    EXPECT_EQ(board().ui.backGroung->sprite->name, "Back4");
    openShop(3);
    EXPECT_EQ(marked(kShopBack), std::vector<int>{3});
}

// The ball shops share their keys: what one does shows in the others by the next frame,
// and nothing is paid twice.
TEST_F(Shops, BallShopsOnScreenTogetherFollowEachOther) {
    // 800 coins pay for the draw at 300 and leave 500, exactly the price of "B" in the priced
    // shop. A second charge would therefore be affordable, and would show.
    start(800, {{"itemIsPurchased2", 1}, {"itemIsPurchased3", 1}});  // the draw can only give "B"
    openShop(1);
    press(kShopBall + "/Draw");
    EXPECT_EQ(stored("itemIsPurchased1"), 1);
    EXPECT_EQ(wallet(), 500);
    // No frame has run since the draw, so the priced list still offers "B" and the press goes
    // through. The wallet must stay at 500 and the entry must turn into an owned one.
    ASSERT_TRUE(h.press(part(kShop, 1, 2)));  // "B" for 500, pressed before the list caught up
    EXPECT_EQ(wallet(), 500);
    EXPECT_FALSE(part(kShop, 1, 2).activeSelf());
    EXPECT_TRUE(part(kShop, 1, 3).activeSelf());

    press(kShopBall + "/DrawPanel/Card/Claim");
    ASSERT_TRUE(h.press(entry(kShopBall, 1)));
    // Selecting closed the panel, so it is opened again, and the frame that passes lets the other
    // list catch up.
    openShop(1);
    EXPECT_EQ(marked(kShop), std::vector<int>{1});
    EXPECT_FALSE(part(kShop, 1, 3).get<platform::Button>()->interactable);
    EXPECT_TRUE(part(kShop, 0, 3).get<platform::Button>()->interactable);

    // The same in the other direction: a selection in the priced shop has to move the markers of
    // the draw shop.
    ASSERT_TRUE(h.press(part(kShop, 2, 3)));
    openShop(1);
    EXPECT_EQ(marked(kShopBall), std::vector<int>{2});
    EXPECT_EQ(marked(kShop), std::vector<int>{2});
}

// --- bad stored values -------------------------------------------------------------------

TEST_F(Shops, AStoredSelectionBeyondItsCatalogueShowsItemZeroWithOneLine) {
    struct Case {
        const char* key;
        int value;
        std::vector<std::string> shops;  // the shops that read it
    };
    // Values past the end and below zero. For the bowls it is 6, the first index beyond a list of
    // six.
    const Case cases[] = {{"itemSelected", 7, {kShop, kShopBall, kSheet}},
                          {"itemSelected", -1, {kShop, kShopBall, kSheet}},
                          {"bowlSelected", 6, {kShopBowl}},
                          {"themeSelected", 99, {kShopBack}}};
    // Skins owned besides the bad selection, to check that repairing what is shown doesn't touch
    // what is owned.
    const std::vector<std::pair<const char*, int>> owned = {
        {"itemIsPurchased1", 1}, {"bowlIsPurchased2", 1}, {"themeIsPurchased3", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        freshStore();
        // The scene loads with valid selections; the bad one is written afterwards, so it is met
        // when the shops open and its line comes after the log is cleared.
        start(0, {{"itemSelected", 0}, {"bowlSelected", 0}, {"themeSelected", 0}});
        for (auto [key, value] : owned) PlayerPrefs::SetInt(key, value);
        PlayerPrefs::SetInt(c.key, c.value);
        platform::Log::clear();
        openSheet();
        press("Canvas/PanelBalls/Card/Close");
        openShop(1);
        openShop(2);
        openShop(3);
        h.frames(3);
        // Three shops read "itemSelected", and several frames pass, yet the bad value may be
        // reported once in all. The text looked for has the form "itemSelected" 7, with the quotes
        // around the key.
        EXPECT_EQ(linesWith('"' + std::string(c.key) + "\" " + std::to_string(c.value)), 1);
        for (const std::string& shop : c.shops) EXPECT_EQ(marked(shop), std::vector<int>{0}) << shop;
        // The fallback to item 0 is for display: the stored value stays as it was, and no
        // ownership key is written for item 0.
        EXPECT_EQ(stored(c.key), c.value);
        for (auto [key, value] : owned) EXPECT_EQ(stored(key), value) << key;
        EXPECT_EQ(stored("itemIsPurchased0"), -1);
    }
}

TEST_F(Shops, ASkinNamingNoResourceIsWornAsTheDefaultWithOneLine) {
    using Value = std::variant<int, std::string>;
    struct Case {
        const char* key;
        Value value;
        // Text the log line must contain: the bad value, quoted when it is a string.
        std::string said;
    };
    const Case cases[] = {{"strBall", std::string("Z"), "\"Z\""},
                          {"idBowl", 42, "42"},
                          {"isTheme", std::string("Nope"), "\"Nope\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        freshStore();
        PlayerPrefs::SetInt("itemIsPurchased1", 1);
        // Stores the value by its type, since the bowl is kept as a number and the other two as
        // strings.
        if (auto* i = std::get_if<int>(&c.value)) PlayerPrefs::SetInt(c.key, *i);
        else PlayerPrefs::SetString(c.key, std::get<std::string>(c.value));
        // Cleared before the start, because here the bad value is already stored when the board
        // loads and may be reported during the load.
        platform::Log::clear();
        start(0);
        openShop(2);
        openShop(3);
        h.frames(3);
        EXPECT_EQ(linesWith(c.said), 1);
        // All three defaults are checked in each case, so one bad skin must not disturb the two
        // that are simply not set.
        for (const std::string& name : ballSprites()) EXPECT_EQ(name.substr(0, 2), "A_");
        EXPECT_EQ(bowlSprite(1), "bowl3");
        EXPECT_EQ(board().ui.backGroung->sprite->name, "Back1");
        EXPECT_EQ(stored("itemIsPurchased1"), 1);
    }
}

// --- catalogues --------------------------------------------------------------------------

TEST(ShopCatalogues, CataloguesThatCannotWorkAreRefusedByName) {
    // The check looks skins up by name, so they have to be registered first.
    registerSkins();
    EXPECT_NO_THROW(checkCatalogues("Level10", shopCatalogues()));
    struct Case {
        // Breaks one thing in an otherwise valid catalogue, so the message can come from that
        // change alone.
        std::function<void(ShopCatalogues&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {[](ShopCatalogues& c) { c.balls.clear(); }, "scene \"Level9\": ball catalogue is empty"},
        {[](ShopCatalogues& c) { c.bowls[0].owned = false; }, "scene \"Level9\": bowl item 0 is not owned from the start"},
        {[](ShopCatalogues& c) { c.balls[2].sheet = "Q"; },
         "scene \"Level9\": ball item 2 names ball sheet \"Q\", which is not a full sheet of the game"},
        {[](ShopCatalogues& c) { c.balls[1].sheet = "A_3"; },
         "scene \"Level9\": ball item 1 names ball sheet \"A_3\", which is not a full sheet of the game"},
        {[](ShopCatalogues& c) { c.balls[3].price = -1; }, "scene \"Level9\": ball item 3 has price -1"},
        {[](ShopCatalogues& c) { c.bowls[4].number = 9; },
         "scene \"Level9\": bowl item 4 names bowl skin 9, which is not in the game"},
        {[](ShopCatalogues& c) { c.backgrounds[1].sprite = "Back9"; },
         "scene \"Level9\": background item 1 names \"Back9\", which is not in the game"},
        {[](ShopCatalogues& c) { c.bowls[2].name = ""; }, "scene \"Level9\": bowl item 2 has no name"},
        {[](ShopCatalogues& c) { c.backgrounds[3].name = c.backgrounds[0].name; },
         "scene \"Level9\": background item 3 has the name \"Night\" of another item"},
    };
    for (const Case& c : cases) {
        // A copy for each case; otherwise the damage of one case would carry over into the next.
        ShopCatalogues spoilt = shopCatalogues();
        c.spoil(spoilt);
        try {
            // Another scene name than above, to show that the message names the scene passed in.
            checkCatalogues("Level9", spoilt);
            ADD_FAILURE() << c.message << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

using MissingCoins = RunnerFixture;

// Every priced press the balance cannot pay says by its button how many coins are missing, for
// a couple of seconds; the log line and the coin counter's "NoCoins" stay.
TEST_F(MissingCoins, ABuyADrawAndAHintTooDearSayHowManyCoinsAreMissingByTheirButton) {
    struct Case {
        const char* what;
        const char* scene;
        int level;
        int coins;
        const char* opening;  // clicks that bring the button on screen
        const char* button;
        // The shortfall is the price less the balance: 500 - 325 = 175 for the buy, 25 - 10 = 15
        // for the hint. 300 - 299 = 1 takes the singular "coin".
        const char* note;
    };
    const char* const openShop = "click Canvas/TopBar/Shop\n";
    // On the phone, then in a wide window, where the panels are drawn fitted smaller.
    for (const std::string window : {"", "window 1366x768\n"})
    for (const Case& c : {
             Case{"buy (500)", "Level7", 7, 325, openShop, "Canvas/PanelShop/Card/Panel1/Shop/List/BallItem1/Buy",
                  "Need 175 more coins"},
             Case{"buy on the ball sheet (800)", "Level7", 7, 0, "click Canvas/TopBar/Balls\n",
                  "Canvas/PanelBalls/Card/List/BallItem2/Buy", "Need 800 more coins"},
             Case{"ball draw (300)", "Level7", 7, 125, openShop, "Canvas/PanelShop/Card/Panel1/ShopBall/Draw",
                  "Need 175 more coins"},
             Case{"bowl draw (300)", "Level7", 7, 299, "click Canvas/TopBar/Shop\nframes 2\nclick Canvas/PanelShop/Card/Tab2\n",
                  "Canvas/PanelShop/Card/Panel2/ShopBowl/Draw", "Need 1 more coin"},
             Case{"hint (25)", "Level10", 101, 10, "", "Canvas/BottomBar/Hint", "Need 15 more coins"},
         }) {
        SCOPED_TRACE(window + c.what);
        open(c.scene, c.level, c.coins);
        run(window + c.opening + "frames 2\ndump\n");
        // No note may be up before the press, or the check after it could pass on an old one.
        EXPECT_FALSE(textAt("Canvas/ButtonNote/Text"));
        const std::string dump = run(std::string("click ") + c.button + "\nframes 1\ndump\n");
        EXPECT_EQ(textAt("Canvas/ButtonNote/Text"), c.note);
        const Place note = locate("Canvas/ButtonNote"), pressed = locate(c.button);
        // As near as on the phone, at the scale the button is drawn.
        const float near = h.find(c.button)->drawnScale();
        EXPECT_LE(std::fabs(note.x - pressed.x), 390 * near) << "by the button";
        EXPECT_LE(std::fabs(note.y - pressed.y), 420 * near) << "by the button";
        // Over no item of the shop's lists, not over the button itself, the draw buttons nor the way out.
        const platform::GameObject& box = *h.find("Canvas/ButtonNote");
        std::vector<const platform::GameObject*> items{h.find(c.button)};
        // Not each scene has all of these, so those not found are left out. The lists below are
        // used without such a test and must exist in both scenes.
        for (const char* top : {"Canvas/PanelShop/Card/Close", "Canvas/PanelBalls/Card/Close",
                                "Canvas/PanelShop/Card/Panel1/ShopBall/Draw", "Canvas/PanelShop/Card/Panel2/ShopBowl/Draw"})
            if (const platform::GameObject* other = h.find(top)) items.push_back(other);
        for (const char* list : {"Canvas/PanelShop/Card/Panel1/Shop/List", "Canvas/PanelBalls/Card/List",
                                 "Canvas/PanelShop/Card/Panel1/ShopBall/List", "Canvas/PanelShop/Card/Panel2/ShopBowl/List"})
            for (const auto& item : h.find(list)->children()) items.push_back(item.get());
        // Sizes as drawn: a fitted panel draws its items smaller than their points.
        const float boxScale = box.drawnScale();
        for (const platform::GameObject* item : items) {
            // Panels that are closed stay in the tree with their items, which can't be covered
            // while hidden.
            if (!item->activeInHierarchy()) continue;
            const Place at = locate(item->path());
            const float k = item->drawnScale();
            // Two boxes overlap when their centres are closer than half the sum of their sizes on
            // both axes. An item 200 wide at scale 0.5 and a note 300 wide at scale 1 give (100 +
            // 300) / 2 = 200, so centres 200 apart only touch, which is allowed.
            EXPECT_FALSE(std::fabs(at.x - note.x) < (item->size.x * k + box.size.x * boxScale) / 2 &&
                         std::fabs(at.y - note.y) < (item->size.y * k + box.size.y * boxScale) / 2)
                << "the note covers " << item->path();
        }
        EXPECT_NE(dump.find("You don't have enough Coins!"), std::string::npos);
        EXPECT_NE(dump.find("NoCoins"), std::string::npos);
        // The refused press must leave the balance as it was.
        EXPECT_EQ(run("get Coins\n"), std::to_string(c.coins) + "\n");
        // The two waits bracket the note's time: a quarter second before its end it must still
        // show, and half a second later it must be gone.
        run("wait " + std::to_string(kButtonNoteSeconds - 0.25f) + "\n");
        EXPECT_EQ(textAt("Canvas/ButtonNote/Text"), c.note) << "still there just before its time";
        run("wait 0.5\n");
        EXPECT_FALSE(textAt("Canvas/ButtonNote/Text")) << "gone after its time";
    }
}

}  // namespace
}  // namespace bowlful::testing
