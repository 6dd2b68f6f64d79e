// The engine layer the scripts stand on: the host of its services, lifecycle, scene loads,
// waits, random, grid layout, hit testing, the calendar.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/calendar.h"
#include "platform/focus.h"
#include "platform/harness.h"
#include "platform/host.h"
#include "platform/motion.h"
#include "platform/physics.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "profile/Game.h"

namespace {

using namespace platform;

std::vector<std::string> g_events;

struct Recorder : Script {
    std::string id;
    explicit Recorder(std::string name) : id(std::move(name)) {}
    void Awake() override { g_events.push_back(id + ".awake"); }
    void Start() override { g_events.push_back(id + ".start"); }
    void Update() override { g_events.push_back(id + ".update"); }
    void OnDestroy() override { g_events.push_back(id + ".destroy"); }
};

class Engine_ : public ::testing::Test {
protected:
    Harness h;
    Engine_() {
        g_events.clear();
        h.engine().registerScene("One", [](Scene& s) {
            s.create("Wallet").add<bowlful::Game>();
            s.create("A").add<Recorder>("a");
            GameObject& hidden = s.create("B");
            hidden.add<Recorder>("b");
            hidden.SetActive(false);
        });
        h.engine().registerScene("Two", [](Scene& s) {
            s.create("Wallet").add<bowlful::Game>();
            s.create("C").add<Recorder>("c");
        });
    }
};

TEST_F(Engine_, LifecycleRunsInOrderAndInactiveObjectsWaitTheirTurn) {
    h.load("One");
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake"}));
    h.frames(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake", "a.start", "a.update", "a.update"}));
    g_events.clear();
    h.find("B")->SetActive(true);
    h.frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.awake", "b.start", "a.update", "b.update"}));
    g_events.clear();
    destroy(*h.find("A"));
    EXPECT_EQ(h.find("A"), nullptr) << "a destroyed object leaves the tree at once";
    h.frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.update", "a.destroy"}));
}

TEST_F(Engine_, SceneLoadsTakeEffectAtTheEndOfTheFrameAndKeepTheWallet) {
    h.load("One");
    h.frame();
    bowlful::Game::Instance->SetCoins(70);
    loadScene("Two");
    EXPECT_EQ(h.engine().activeSceneName(), "One");
    g_events.clear();
    h.frame();
    EXPECT_EQ(h.engine().activeSceneName(), "Two");
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.update", "a.destroy", "c.awake"}));
    ASSERT_NE(bowlful::Game::Instance, nullptr);
    EXPECT_EQ(bowlful::Game::Instance->Coins, 70);
    h.frame();
    int wallets = 0;
    for (const auto& c : h.scene().root().children()) wallets += c->get<bowlful::Game>() != nullptr;
    EXPECT_EQ(wallets, 1) << "the second wallet removed itself";

    reloadScene();
    h.frame();
    EXPECT_EQ(h.engine().activeSceneName(), "Two");
    EXPECT_EQ(bowlful::Game::Instance->Coins, 70);
    loadScene("Nowhere");  // not in the game: logged, nothing happens
    h.frame();
    EXPECT_EQ(h.engine().activeSceneName(), "Two");
    EXPECT_THROW(h.load("Nowhere"), std::invalid_argument);
}

TEST_F(Engine_, WhatALoadAsksTheNextSceneToShowGoesWithThatLoadAlone) {
    const Date day{2026, 12, 24};
    h.load("One", {.day = day});
    EXPECT_EQ(h.scene().args().day, day);
    reloadScene();
    h.frame();
    EXPECT_EQ(h.scene().args().day, day) << "a reload shows the same again";
    loadScene("Two");
    h.frame();
    EXPECT_EQ(h.scene().args().day, std::nullopt) << "a plain load after it";
    loadScene("One", {.day = day});
    loadScene("One");  // asked again in the same frame, without the day: the later request is the load
    h.frame();
    EXPECT_EQ(h.scene().args().day, std::nullopt);
    h.load("Two", {.day = day});
    h.load("One");
    EXPECT_EQ(h.scene().args().day, std::nullopt) << "a plain load at once after one with a day";
}

TEST_F(Engine_, WaitsResumeOnALaterFrameAndEndWithTheirObject) {
    h.load("One");
    h.frame();
    int next = 0, later = 0, orphan = 0;
    waitSeconds(*h.find("A"), 0, [&] { ++next; });
    waitSeconds(*h.find("A"), 1, [&] { ++later; });
    GameObject& doomed = h.scene().create("Doomed");
    waitSeconds(doomed, 0.5f, [&] { ++orphan; });
    EXPECT_EQ(next, 0) << "never inside the call";
    h.frame();
    EXPECT_EQ(next, 1);
    destroy(doomed);
    h.runFor(0.9f);
    EXPECT_EQ(later, 0);
    h.runFor(0.2f);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(orphan, 0);
    EXPECT_EQ(next, 1);
}

// A front end at rest runs no frames; the time it slept still counts, so a rest (the coin
// bonus's 10 s) ends on the clock, on the first frame after it is due.
TEST_F(Engine_, AtRestTheEngineSaysWhenItNextNeedsAFrameAndTheTimeRestedCounts) {
    h.load("One");
    h.settle();
    Engine& e = h.engine();
    EXPECT_FALSE(e.needsFrames());
    EXPECT_GE(e.secondsToNextFrame(), Engine::kNothingDue) << "nothing is waited for";
    int ended = 0;
    waitSeconds(*h.find("A"), 10, [&] { ++ended; });
    EXPECT_FALSE(e.needsFrames()) << "nothing is due for 10 s";
    h.frame();
    EXPECT_NEAR(e.secondsToNextFrame(), 10 - platform::Host::kFrame, 1e-3);
    e.rest(9.9 - platform::Host::kFrame);
    h.frame();
    EXPECT_EQ(ended, 0) << "9.9 s rested and ticked";
    EXPECT_NEAR(e.secondsToNextFrame(), 0.1 - platform::Host::kFrame, 1e-3);
    e.rest(0.1);
    h.frame();
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(e.time(), 10 + 2 * platform::Host::kFrame, 0.05);
}

TEST(Random, RestoringTheStateRepeatsTheDrawsAndSeedsAreStable) {
    Random::initState(42);
    const auto saved = Random::state();
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::range(0, 7));
    Random::setState(saved);
    Random::initState(101);
    Random::range(0, 5);
    Random::setState(saved);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::range(0, 7), first[static_cast<size_t>(i)]);
    // The algorithm is ours: these numbers must never change, or every level deals anew.
    Random::initState(1);
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(Random::range(0, 10));
    Random::initState(1);
    EXPECT_EQ(Random::next(), 626640966u);
    EXPECT_EQ(Random::range(5, 5), 5) << "an empty range gives its start";
    for (int d : draws) EXPECT_TRUE(d >= 0 && d < 10);
}

// A grid at (500, 1000): three columns of 100 x 200 cells, 10 apart across and 20 down,
// holding `children` empty objects C0, C1 ...
GridLayout& threeColumnGrid(Scene& s, int children) {
    GameObject& g = s.create("Grid");
    g.setLocalPosition({500, 1000, 0});
    auto& grid = g.add<GridLayout>();
    grid.setCellSize({100, 200});
    grid.setColumnCount(3);
    grid.setSpacing({10, 20});
    for (int i = 0; i < children; ++i) s.create("C" + std::to_string(i), &g);
    return grid;
}

TEST_F(Engine_, GridLayoutPlacesActiveChildrenByColumnsAndSpacing) {
    h.engine().registerScene("Grid", [](Scene& s) { threeColumnGrid(s, 5); });
    h.load("Grid");
    GameObject& g = *h.find("Grid");
    auto at = [&](int i) { return g.child(i)->position(); };
    EXPECT_EQ(at(0).x, 500 - 110);
    EXPECT_EQ(at(2).x, 500 + 110);
    EXPECT_EQ(at(0).y, 1000 - 100);
    EXPECT_EQ(at(3).x, 500 - 110) << "second row starts under the first column";
    EXPECT_EQ(at(3).y, 1000 - 100 - 220);
    // Hiding a child closes the gap at the end of the frame, like any layout change.
    g.child(1)->SetActive(false);
    g.get<GridLayout>()->setColumnCount(2);
    EXPECT_EQ(at(2).x, 500 + 110);
    h.frame();
    EXPECT_EQ(at(2).x, 500 + 55);
    EXPECT_EQ(at(4).y, 1000 - 100 - 220);
}

// A grid that centres its short last row: two cells under three sit half a step in, each side.
// A child shown only now has no old place to glide from; the first layout places all at once.
TEST_F(Engine_, GridLayoutCentresAShortLastRowWhenAskedAndGlidesOnlyWhatItMoves) {
    h.engine().registerScene("Grid", [](Scene& s) {
        GridLayout& grid = threeColumnGrid(s, 6);
        grid.setCentreShortRow(true);
        grid.glideOnReflow = true;
        GameObject& g = grid.gameObject();
        g.child(5)->SetActive(false);
    });
    h.load("Grid");
    GameObject& g = *h.find("Grid");
    auto at = [&](int i) { return g.child(i)->position(); };
    EXPECT_EQ(at(0).x, 500 - 110) << "a full row as ever";
    EXPECT_EQ(at(3).x, 500 - 55);
    EXPECT_EQ(at(4).x, 500 + 55);
    EXPECT_FALSE(platform::moving(h.scene())) << "the first layout places without gliding";
    g.child(5)->SetActive(true);
    h.frame();
    EXPECT_EQ(at(5).x, 500 + 110) << "the row is full again";
    EXPECT_EQ(platform::drawnPosition(*g.child(5)).x, 500 + 110) << "shown where it stands";
    EXPECT_EQ(platform::drawnPosition(*g.child(3)).x, 500 - 55) << "drawn where it was, then travelling";
    EXPECT_EQ(at(3).x, 500 - 110);
    h.settle();
    EXPECT_EQ(platform::drawnPosition(*g.child(3)).x, 500 - 110);
}

// The grid hears of every child that comes or goes once it has laid out, whatever brings it:
// a destroy, a move to another parent and back, an object made under it in a live scene.
TEST_F(Engine_, GridLayoutFollowsChildrenThatLeaveOrJoinIt) {
    h.engine().registerScene("Grid", [](Scene& s) {
        threeColumnGrid(s, 5);
        s.create("Elsewhere");
    });
    h.load("Grid");
    GameObject& g = *h.find("Grid");
    GameObject& elsewhere = *h.find("Elsewhere");
    auto at = [&](const char* name) { return g.find(name)->position(); };
    destroy(*g.find("C0"));
    h.frame();
    EXPECT_EQ(at("C1").x, 500 - 110) << "destroyed: the next child takes the first place";
    g.find("C1")->setParent(&elsewhere);
    h.frame();
    EXPECT_EQ(at("C4").x, 500 + 110) << "moved away: the second row moves up";
    EXPECT_EQ(at("C4").y, 1000 - 100);
    elsewhere.child(0)->setParent(&g);
    h.frame();
    EXPECT_EQ(at("C1").x, 500 - 110) << "moved back: placed last, under the first column";
    EXPECT_EQ(at("C1").y, 1000 - 100 - 220);
    h.scene().create("C5", &g);
    h.frame();
    EXPECT_EQ(at("C5").x, 500);
    EXPECT_EQ(at("C5").y, 1000 - 100 - 220);
}

TEST_F(Engine_, HitTestFindsTheTopmostUsableButton) {
    h.engine().registerScene("Hits", [](Scene& s) {
        GameObject& under = s.create("Under");
        under.setLocalPosition({100, 100, 0});
        under.size = {50, 50};
        under.add<Button>();
        GameObject& over = s.create("Over");
        over.setLocalPosition({110, 100, 0});
        over.size = {50, 50};
        over.add<Button>().interactable = false;
        GameObject& panel = s.create("Panel");
        panel.setLocalPosition({400, 400, 0});
        panel.size = {100, 100};
        panel.add<Image>().blocksClicks = true;
        GameObject& behind = s.create("Behind", &panel);
        behind.size = {40, 40};
        behind.add<Button>();
    });
    h.load("Hits");
    EXPECT_EQ(hitTest(h.scene(), {80, 100}), h.find("Under")->get<Button>());
    EXPECT_EQ(hitTest(h.scene(), {110, 100}), nullptr) << "a disabled button on top takes the click";
    EXPECT_EQ(hitTest(h.scene(), {400, 400}), h.find("Panel/Behind")->get<Button>());
    EXPECT_EQ(hitTest(h.scene(), {440, 440}), nullptr) << "the panel blocks what lies beneath";
    h.find("Under")->SetActive(false);
    EXPECT_EQ(hitTest(h.scene(), {80, 100}), nullptr);
}

// A panel's contents drawn at half their points about its centre: where they stand, where a
// click finds them, and a world position set on one comes back as set.
TEST_F(Engine_, AContentScaleDrawsAndHitsWhatIsUnderAtItsScale) {
    h.engine().registerScene("Scaled", [](Scene& s) {
        GameObject& panel = s.create("Panel");
        panel.setLocalPosition({500, 500, 0});
        panel.size = {1000, 1000};
        panel.add<Image>().blocksClicks = true;
        GameObject& card = s.create("Card", &panel);
        card.setLocalPosition({200, 0, 0});
        GameObject& button = s.create("Button", &card);
        button.setLocalPosition({0, 100, 0});
        button.size = {80, 40};
        button.add<Button>();
    });
    h.load("Scaled");
    GameObject& panel = *h.find("Panel");
    GameObject& button = *h.find("Panel/Card/Button");
    panel.setContentScale(0.5f);
    EXPECT_EQ(button.position(), (Vec3{600, 550, 0}));
    EXPECT_FLOAT_EQ(button.drawnScale(), 0.5f);
    EXPECT_FLOAT_EQ(panel.drawnScale(), 1.0f) << "the panel itself keeps its size";
    EXPECT_EQ(hitTest(h.scene(), {619, 550}), button.get<Button>());
    EXPECT_EQ(hitTest(h.scene(), {625, 550}), nullptr) << "beside the button as drawn: the panel's";
    button.setPosition({700, 450, 0});
    EXPECT_EQ(button.localPosition(), (Vec3{200, -100, 0}));
    EXPECT_EQ(button.position(), (Vec3{700, 450, 0}));
}

// The keys' focus on a made-up screen: three buttons over two over two, one up in a corner, one
// that cannot be pressed, and a panel that opens over them with buttons of its own.
//
//                                   D
//                  E (disabled)
//      A1          A2          A3
//            B1          B2
//   C1                             C2
struct Focus : Engine_ {
    std::vector<std::string> pressed;
    int touchesAtPress = -1;
    Focus() {
        h.engine().registerScene("Focus", [this](Scene& s) {
            auto button = [&](const std::string& name, float x, float y, GameObject* parent = nullptr) -> Button& {
                GameObject& o = s.create(name, parent);
                o.setLocalPosition({x, y, 0});
                o.size = {160, 160};
                Button& b = o.add<Button>();
                b.addListener([this, name] {
                    pressed.push_back(name);
                    touchesAtPress = Input::touchCount();
                });
                return b;
            };
            // Made in another order than they read: the reading comes from where they are.
            button("C2", 400, 100), button("C1", -400, 100);
            button("A3", 300, 800), button("A1", -300, 800), button("A2", 0, 800);
            button("D", 380, 1400);
            button("B2", 200, 500), button("B1", -200, 500);
            button("E", 0, 1200).interactable = false;
            GameObject& panel = s.create("Panel");
            panel.setLocalPosition({0, 800, 0});
            panel.size = {4000, 4000};
            panel.add<Image>().blocksClicks = true;
            button("P1", 0, 150, &panel), button("P2", 0, -300, &panel);
            panel.SetActive(false);
        });
        h.load("Focus");
    }
    GameObject* at(const std::string& path) { return h.find(path); }
    std::string focusName() {
        GameObject* o = focused(h.scene());
        return o ? o->path() : "none";
    }
};

TEST_F(Focus, ADirectionGoesToTheNearestButtonThatWayAndTabReadsInRows) {
    struct Case {
        const char* from;
        FocusMove move;
        const char* to;
    };
    const Case cases[] = {
        {"A1", FocusMove::Right, "A2"},
        {"A1", FocusMove::Down, "B1"},
        {"A3", FocusMove::Down, "B2"},
        {"B2", FocusMove::Down, "C2"},
        {"C1", FocusMove::Up, "B1"},
        {"C1", FocusMove::Right, "C2"},  // along its own row, not up to a nearer one off to the side
        {"A2", FocusMove::Up, "D"},      // past the button that cannot be pressed
        {"A3", FocusMove::Right, "D"},   // nothing straight that way: the nearest in that half
        {"C1", FocusMove::Left, "C1"},   // nothing that way at all: it stays
        {"C2", FocusMove::Next, "D"},    // Tab from the last goes round to the first
        {"D", FocusMove::Previous, "C2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        h.scene().setSelected(at(c.from));
        EXPECT_EQ(moveFocus(h.scene(), c.move), at(c.to));
        EXPECT_EQ(focusName(), c.to);
    }
    std::vector<std::string> order;
    for (GameObject* o : focusables(h.scene())) order.push_back(o->name());
    EXPECT_EQ(order, (std::vector<std::string>{"D", "A1", "A2", "A3", "B1", "B2", "C1", "C2"}));
}

TEST_F(Focus, APanelOnTopHoldsTheFocusAndEnterPressesOnlyWhatShowsTheRing) {
    Scene& scene = h.scene();
    // Nothing focused: the first key finds the middle of the screen, and presses nothing.
    EXPECT_FALSE(pressFocused(scene));
    EXPECT_EQ(focusName(), "A2");
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(pressFocused(scene));
    EXPECT_EQ(pressed, (std::vector<std::string>{"A2"}));
    EXPECT_EQ(touchesAtPress, 1) << "a press of Enter is a tap of one finger";
    EXPECT_EQ(Input::touchCount(), 0);

    // The panel covers everything: its buttons only, and the focus under it is gone.
    at("Panel")->SetActive(true);
    EXPECT_EQ(focusName(), "none");
    EXPECT_FALSE(pressFocused(scene));
    EXPECT_EQ(focusName(), "Panel/P1") << "the middle of the panel";
    for (FocusMove move : {FocusMove::Down, FocusMove::Down, FocusMove::Left, FocusMove::Next, FocusMove::Next}) {
        GameObject* to = moveFocus(scene, move);
        ASSERT_NE(to, nullptr);
        EXPECT_EQ(to->parent(), at("Panel")) << to->path();
    }
    at("Panel")->SetActive(false);
    at("A2")->get<Button>()->interactable = false;
    scene.setSelected(at("A2"));
    EXPECT_FALSE(pressFocused(scene)) << "a button that cannot be pressed holds no focus";
    EXPECT_EQ(pressed, (std::vector<std::string>{"A2"}));

    // Guides take the focus only for a player on the keys.
    setLastInput(InputKind::Pointer);
    focusForKeys(*at("C1"));
    EXPECT_NE(focusName(), "C1");
    setLastInput(InputKind::Keys);
    focusForKeys(*at("C1"));
    EXPECT_EQ(focusName(), "C1");
    h.press(*at("B1"));
    EXPECT_EQ(lastInput(), InputKind::Pointer) << "a tap takes the player off the keys";
}

TEST_F(Engine_, ChildrenWithBodiesFollowTheirParentAndFallUnderGravity) {
    h.engine().registerScene("Drop", [](Scene& s) {
        GameObject& bowl = s.create("Bowl");
        bowl.setLocalPosition({300, 300, 0});
        bowl.add<StaticWalls>(std::vector<StaticWalls::Box>{{{0, -10}, {200, 20}}});
        GameObject& ball = s.create("Ball", &bowl);
        ball.setLocalPosition({0, 200, 0});
        ball.add<Rigidbody>(20.f).setKinematic(false);
    });
    h.load("Drop");
    h.settle();
    GameObject& ball = *h.find("Bowl/Ball");
    EXPECT_NEAR(ball.position().y, 300 + 20, 1.0f) << "rests on the floor";
    h.find("Bowl")->setPosition({700, 300, 0});
    EXPECT_NEAR(ball.position().x, 700, 0.01f);
    h.settle();
    EXPECT_NEAR(ball.position().x, 700, 1.0f) << "its body moved along";
    EXPECT_NEAR(ball.position().y, 320, 1.0f);
}

TEST_F(Engine_, AHiddenObjectsWallsStopNothing) {
    h.engine().registerScene("Shelf", [](Scene& s) {
        GameObject& floor = s.create("Floor");
        floor.setLocalPosition({300, 100, 0});
        floor.add<StaticWalls>(std::vector<StaticWalls::Box>{{{0, -10}, {200, 20}}});
        GameObject& shelf = s.create("Shelf");
        shelf.setLocalPosition({300, 300, 0});
        shelf.add<StaticWalls>(std::vector<StaticWalls::Box>{{{0, -10}, {200, 20}}});
        shelf.SetActive(false);  // like the extra bowl until it is granted
        GameObject& ball = s.create("Ball");
        ball.setLocalPosition({300, 500, 0});
        ball.add<Rigidbody>(20.f).setKinematic(false);
    });
    h.load("Shelf");
    h.settle();
    EXPECT_NEAR(h.find("Ball")->position().y, 120, 1.0f) << "fell through the hidden shelf";
    h.find("Shelf")->SetActive(true);
    h.find("Ball")->setPosition({300, 500, 0});
    h.settle();
    EXPECT_NEAR(h.find("Ball")->position().y, 320, 1.0f) << "lands on the shelf once it shows";
}

// --- the calendar ---

// Every day the game takes, against a count that walks the calendar one day at a time with
// the leap rule written out: the day's number, its date back, its weekday, and where each
// month ends. The ends clamp, however far out the number.
TEST(CalendarTest, EveryDayAgreesWithADayByDayWalk) {
    Date d = kFirstDate;
    int n = 0;
    int weekday = 3;  // 1970-01-01 was a Thursday
    for (;; ++n, weekday = (weekday + 1) % 7) {
        ASSERT_EQ(platform::dayNumber(d), n) << dateText(d);
        ASSERT_TRUE(platform::dateOfDay(n) == d) << n << " is " << dateText(platform::dateOfDay(n)) << ", not " << dateText(d);
        ASSERT_EQ(platform::weekday(d), weekday) << dateText(d);
        const bool leap = d.year % 4 == 0 && (d.year % 100 != 0 || d.year % 400 == 0);
        const int length = d.month == 2 ? (leap ? 29 : 28) : d.month == 4 || d.month == 6 || d.month == 9 || d.month == 11 ? 30 : 31;
        if (d.day == 1) {
            ASSERT_EQ(platform::daysInMonth(d.year, d.month), length) << dateText(d);
            ASSERT_FALSE(isValidDate({d.year, d.month, length + 1})) << dateText(d);
        }
        if (d == kLastDate) break;
        if (++d.day > length) d = {d.month == 12 ? d.year + 1 : d.year, d.month % 12 + 1, 1};
    }
    EXPECT_EQ(n, 2932896);
    EXPECT_EQ(platform::dateOfDay(-1), kFirstDate);
    EXPECT_EQ(platform::dateOfDay(INT_MIN), kFirstDate);
    EXPECT_EQ(platform::dateOfDay(n + 1), kLastDate);
    EXPECT_EQ(platform::dateOfDay(INT_MAX), kLastDate);
}

// --- the host ---

// Everything a game leaves in the services while it plays: a scene with its wallet, a
// listener, touches, a frame's time, log lines and hooks, a stored value, an initialised ad
// network set to fill, an event waiting in its queue, draws from the generator.
void playSomeOf(Host& host, const std::function<void(const HookEvent&)>& listener) {
    host.engine().registerScene("One", [](Scene& s) { s.create("Wallet").add<bowlful::Game>(); });
    host.engine().loadNow("One");
    Hooks::setListener(listener);
    Input::setTouchCount(2);
    host.engine().tick(0.02f);
    Log::write("a line of the game");
    Hooks::emit({HookKind::Sound, "click", {}});
    PlayerPrefs::SetInt("HostTest.Coins", 7);
    ads::network().fill = ads::NetworkSettings::Fill::Always;
    ads::Initialize([] {});
    Random::next();
}

TEST(HostTest, AHostGoneLeavesNoServicePointingAtIt) {
    int heard = 0;
    {
        Host host;
        EXPECT_EQ(Host::current(), &host);
        EXPECT_EQ(&Engine::current(), &host.engine());
        EXPECT_EQ(&PlayerPrefs::store(), &host.prefs());
        playSomeOf(host, [&](const HookEvent&) { ++heard; });
        ASSERT_NE(bowlful::Game::Instance, nullptr);
        ASSERT_EQ(heard, 1);
        ASSERT_EQ(PlayerPrefs::GetInt("HostTest.Coins", 0), 7);
    }
    EXPECT_EQ(Host::current(), nullptr);
    EXPECT_FALSE(Engine::exists());
    EXPECT_EQ(bowlful::Game::Instance, nullptr) << "the wallet went with its scene";
    EXPECT_EQ(PlayerPrefs::GetInt("HostTest.Coins", -1), -1) << "the store in use is not the host's";
    EXPECT_TRUE(Log::lines().empty());
    EXPECT_TRUE(Hooks::recorded().empty());
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Time::deltaTime(), 0);
    EXPECT_FALSE(ads::initialized());
    EXPECT_EQ(ads::AdQueue::pending(), 0);
    EXPECT_EQ(ads::network().fill, ads::NetworkSettings::Fill::Manual);
    Hooks::emit({HookKind::Url, "https://example.org/", {}});
    EXPECT_EQ(heard, 1) << "the listener of a game that is gone heard a hook";
    Hooks::clearRecorded();
}

// Tests make one host after another: each finds the services as the first did.
TEST(HostTest, EachOfTwoHostsInARowStartsClean) {
    Random::initState(0);
    const Random::State seeded = Random::state();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("host " + std::to_string(round));
        Host host;
        EXPECT_EQ(host.engine().scene(), nullptr);
        EXPECT_EQ(host.engine().frameCount(), 0);
        EXPECT_EQ(PlayerPrefs::GetInt("HostTest.Coins", -1), -1);
        EXPECT_TRUE(Log::lines().empty());
        EXPECT_TRUE(Hooks::recorded().empty());
        EXPECT_EQ(Input::touchCount(), 0);
        EXPECT_EQ(Time::deltaTime(), 0);
        EXPECT_EQ(Random::state(), seeded);
        EXPECT_FALSE(ads::initialized());
        EXPECT_EQ(ads::AdQueue::pending(), 0);
        EXPECT_EQ(ads::network().fill, ads::NetworkSettings::Fill::Manual);
        EXPECT_EQ(lastInput(), InputKind::Pointer);
        playSomeOf(host, [](const HookEvent&) {});
        setLastInput(InputKind::Keys);
    }
}

}  // namespace
