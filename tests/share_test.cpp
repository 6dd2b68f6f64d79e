// A daily win shared: its text over a table of wins in two languages, and the card's Share
// pressed as a player presses it (tap and keys), with the text the runner and the page see.

#include <gtest/gtest.h>

#include <string>

#include "platform/calendar.h"
#include "platform/focus.h"
#include "platform/host.h"
#include "platform/languages.h"
#include "platform/runtime.h"
#include "profile/DailyShare.h"
#include "scenes/ButtonWords.h"
#include "scenes/Ui.h"
#include "support/runner_fixture.h"

namespace bowlful {
namespace {

// A date that does not parse is reported with the parser's own error and the default date is
// returned. EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a function
// that returns a value, and value_or keeps an empty optional from being read.
platform::Date day(const char* text) {
    std::string error;
    const auto d = platform::parseDate(text, error);
    EXPECT_TRUE(d) << text << ": " << error;
    return d.value_or(platform::Date{});
}

// The marks as the text writes them.
const std::string G = "\U0001F7E9", Y = "\U0001F7E8";
// A count of zero or less gives an empty string, so callers can subtract without checking first.
std::string times(const std::string& mark, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += mark;
    return s;
}

// Handed to shareText directly, so the table does not depend on whatever page address is set at
// the time. The expected texts below spell the same address out and must change with it.
constexpr const char* kAddress = "https://bowlful.games/play/";

// The result's fields run date, moves, par, hints, extra bowl, streak. Marks stand ten to a row,
// one per move: green up to par, yellow beyond it. A streak of 0 drops its line, and a par of 0
// drops the fewest moves, the star and the marks.
TEST(DailyShareText, ATableOfWinsInEnglishAndGerman) {
    const platform::Host host;
    struct Case {
        const char* what;
        daily::Result win;
        std::string english, german;
    };
    // Worked through for the second win: 15 moves over a par of 12 give 12 green and 3 yellow
    // marks, so a row of ten green, then two green and three yellow. For the long one, 75 moves
    // over 54 stop at sixty marks, 54 green and 6 yellow, and the 15 left over are written as a
    // number.
    const Case cases[] = {
        {"in par, nothing used, the first day of a streak",
         {day("2027-01-04"), 12, 12, 0, false, 1},
         "Bowlful daily puzzle 2027-01-04\nMoves 12 \u00b7 Fewest 12 \u2B50\nNo hints \u00b7 No extra bowl\n"
         "Streak 1 \U0001F525\n" + times(G, 10) + "\n" + times(G, 2) + "\nhttps://bowlful.games/play/#daily=2027-01-04",
         "Bowlful-Tagesr\u00e4tsel 2027-01-04\nZ\u00fcge 12 \u00b7 Minimum 12 \u2B50\nOhne Tipps \u00b7 Ohne Extraschale\n"
         "Serie 1 \U0001F525\n" + times(G, 10) + "\n" + times(G, 2) + "\nhttps://bowlful.games/play/#daily=2027-01-04"},
        {"over par with two hints and the extra bowl, a long streak",
         {day("2027-01-09"), 15, 12, 2, true, 123},
         "Bowlful daily puzzle 2027-01-09\nMoves 15 \u00b7 Fewest 12\nHints 2 \u00b7 Extra bowl\nStreak 123 \U0001F525\n" +
             times(G, 10) + "\n" + times(G, 2) + times(Y, 3) + "\nhttps://bowlful.games/play/#daily=2027-01-09",
         "Bowlful-Tagesr\u00e4tsel 2027-01-09\nZ\u00fcge 15 \u00b7 Minimum 12\nTipps 2 \u00b7 Extraschale\nSerie 123 \U0001F525\n" +
             times(G, 10) + "\n" + times(G, 2) + times(Y, 3) + "\nhttps://bowlful.games/play/#daily=2027-01-09"},
        {"one hint, in par, won late: no streak to tell",
         {day("2027-01-03"), 10, 10, 1, false, 0},
         "Bowlful daily puzzle 2027-01-03\nMoves 10 \u00b7 Fewest 10 \u2B50\nHints 1 \u00b7 No extra bowl\n" + times(G, 10) +
             "\nhttps://bowlful.games/play/#daily=2027-01-03",
         "Bowlful-Tagesr\u00e4tsel 2027-01-03\nZ\u00fcge 10 \u00b7 Minimum 10 \u2B50\nTipps 1 \u00b7 Ohne Extraschale\n" +
             times(G, 10) + "\nhttps://bowlful.games/play/#daily=2027-01-03"},
        {"the extra bowl alone, one move over",
         {day("2027-01-05"), 9, 8, 0, true, 2},
         "Bowlful daily puzzle 2027-01-05\nMoves 9 \u00b7 Fewest 8\nNo hints \u00b7 Extra bowl\nStreak 2 \U0001F525\n" +
             times(G, 8) + Y + "\nhttps://bowlful.games/play/#daily=2027-01-05",
         "Bowlful-Tagesr\u00e4tsel 2027-01-05\nZ\u00fcge 9 \u00b7 Minimum 8\nOhne Tipps \u00b7 Extraschale\nSerie 2 \U0001F525\n" +
             times(G, 8) + Y + "\nhttps://bowlful.games/play/#daily=2027-01-05"},
        {"a long solve: sixty marks, the rest counted",
         {day("2027-01-10"), 75, 54, 0, false, 7},
         "Bowlful daily puzzle 2027-01-10\nMoves 75 \u00b7 Fewest 54\nNo hints \u00b7 No extra bowl\nStreak 7 \U0001F525\n" +
             times(G, 10) + "\n" + times(G, 10) + "\n" + times(G, 10) + "\n" + times(G, 10) + "\n" + times(G, 10) + "\n" +
             times(G, 4) + times(Y, 6) + " +15\nhttps://bowlful.games/play/#daily=2027-01-10",
         "Bowlful-Tagesr\u00e4tsel 2027-01-10\nZ\u00fcge 75 \u00b7 Minimum 54\nOhne Tipps \u00b7 Ohne Extraschale\nSerie 7 \U0001F525\n" +
             times(G, 10) + "\n" + times(G, 10) + "\n" + times(G, 10) + "\n" + times(G, 10) + "\n" + times(G, 10) + "\n" +
             times(G, 4) + times(Y, 6) + " +15\nhttps://bowlful.games/play/#daily=2027-01-10"},
        {"par not known: the moves alone, no marks and no star",
         {day("2027-01-06"), 7, 0, 0, false, 3},
         "Bowlful daily puzzle 2027-01-06\nMoves 7\nNo hints \u00b7 No extra bowl\nStreak 3 \U0001F525\n"
         "https://bowlful.games/play/#daily=2027-01-06",
         "Bowlful-Tagesr\u00e4tsel 2027-01-06\nZ\u00fcge 7\nOhne Tipps \u00b7 Ohne Extraschale\nSerie 3 \U0001F525\n"
         "https://bowlful.games/play/#daily=2027-01-06"},
    };
    // shareText takes no language of its own and uses the one in force, so the language has to be
    // switched before each call.
    for (const Case& c : cases) {
        platform::useLanguage("en");
        EXPECT_EQ(daily::shareText(c.win, kAddress), c.english) << c.what;
        platform::useLanguage("de");
        EXPECT_EQ(daily::shareText(c.win, kAddress), c.german) << c.what;
    }
    // The language outlives the calls above, so English is put back for the tests that expect
    // English words.
    platform::useLanguage("en");
}

TEST(DailyShareText, TheLinkIsThePagesAddressWithTheDayInPlaceOfItsHash) {
    const platform::Date d = day("2027-01-04");
    EXPECT_EQ(daily::dayLink("https://bowlful.games/play/", d), "https://bowlful.games/play/#daily=2027-01-04");
    // Only the part from the hash on is replaced: the query stays in the link, and the level in
    // the old hash goes.
    EXPECT_EQ(daily::dayLink("http://127.0.0.1:8080/index.html?verbose#level=12", d),
              "http://127.0.0.1:8080/index.html?verbose#daily=2027-01-04");
    // With no address the link is the bare hash.
    EXPECT_EQ(daily::dayLink("", d), "#daily=2027-01-04");
    // The address the host sets: the page's own, or the published page's for none or a
    // monstrous one.
    const platform::Host host;
    // Has to be read before the first setPageAddress below, as it checks what stands when no
    // address was given.
    EXPECT_EQ(platform::Application::pageAddress(), platform::kDefaultPageAddress);
    platform::Application::setPageAddress("http://127.0.0.1:8080/bowlful.html");
    EXPECT_EQ(platform::Application::pageAddress(), "http://127.0.0.1:8080/bowlful.html");
    // The 18 characters before the filler and the 3000 of filler make the 3018 named in the log
    // line. The refused address also displaces the one set just before: the default comes back,
    // not the earlier address.
    platform::Application::setPageAddress("http://127.0.0.1/?" + std::string(3000, 'x'));
    EXPECT_EQ(platform::Application::pageAddress(), platform::kDefaultPageAddress);
    // The message is looked for in the last line only, so nothing else may be logged after the
    // refused address.
    EXPECT_EQ(platform::Log::lines().back(),
              "A page address of 3018 characters is too long for a link; https://bowlful.games/play/ is used");
}

// Checks what does not depend on the words: the date closing its line, and the marks and link at
// the end. With 14 moves over a par of 12 the marks are a row of ten green, then two green and two
// yellow.
TEST(DailyShareText, EveryLanguageSaysEveryLineAndKeepsTheMarksAndTheLink) {
    const platform::Host host;
    const daily::Result win{day("2027-01-04"), 14, 12, 1, true, 4};
    // Taken before the loop switches languages, so English must be in force here for the
    // comparison below to mean anything.
    const std::string english = daily::shareText(win, kAddress);
    for (const platform::Language& language : platform::languages()) {
        platform::useLanguage(language.code);
        const std::string text = daily::shareText(win, kAddress);
        EXPECT_TRUE(text.find("2027-01-04\n") != std::string::npos) << language.code << ": " << text;
        EXPECT_TRUE(text.ends_with("\n" + times(G, 10) + "\n" + times(G, 2) + times(Y, 2) +
                                   "\nhttps://bowlful.games/play/#daily=2027-01-04"))
            << language.code << ": " << text;
        // English is left out because it would equal itself; any other language giving the same
        // text has fallen back to English.
        if (language.code != "en") {
            EXPECT_NE(text, english) << language.code << " says it in English";
        }
    }
    platform::useLanguage("en");
}

// --- on the card ------------------------------------------------------------------------------

class ShareOnTheCard : public testing::RunnerFixture {
protected:
    void SetUp() override { platform::Log::setEcho(false); }
    static constexpr const char* kShare = "Canvas/PanelLevelCompleted/Card/ShareButton";
    // The tests compare this with absolute numbers, so it has to stand at zero when a test begins.
    int shares() const { return platform::Hooks::count(platform::HookKind::Share); }
    // Searched from the newest record back, so hooks of other kinds recorded after a share do not
    // hide it. With no share recorded it gives an empty string.
    std::string lastShare() const {
        for (auto it = platform::Hooks::recorded().rbegin(); it != platform::Hooks::recorded().rend(); ++it)
            if (it->kind == platform::HookKind::Share) return it->detail;
        return "";
    }
};

// One run carried from step to step: each part relies on the state the one before it left, so the
// order matters. The text printed after the win is the reference for the tap and for the last
// check.
TEST_F(ShareOnTheCard, TodaysWinIsSharedByTapAndByKeysAndTheRunnerPrintsTheSameText) {
    // The fixed date makes the shared text predictable, and level 17 decides which board NEXT
    // leads to at the end.
    run("today 2027-01-04\nset level int 17\nset levelCurrent int 17\nset Coins int 0\n");
    // Must come before the win, since the command fails only while the run has no daily win to
    // tell.
    EXPECT_EQ(exec("daily share\n"), 1);
    EXPECT_NE(err.str().find("daily share: no daily puzzle was won in this run"), std::string::npos) << err.str();
    run("daily\nexpect daily.shared null\n");
    EXPECT_FALSE(locate(kShare).shown) << "no Share before the win";
    run("play-solution\nexpect isCompleted true\nframes 90\n");
    ASSERT_TRUE(locate(kShare).shown);
    const std::string printed = run("daily share\n");
    // Par belongs to the day's deal, so it is read from the board rather than written here. The
    // solution played is as long as par, which is why it serves for both the moves and the fewest.
    const int par = board().snapshot().par;
    // With a par of 0 the text would have no marks, star or fewest moves, and the expected text
    // below would not apply.
    ASSERT_GT(par, 0);
    // The two rows written here fit a par from 11 to 20: a par of 12 gives a row of ten and a row
    // of two.
    EXPECT_EQ(printed, "Bowlful daily puzzle 2027-01-04\nMoves " + std::to_string(par) + " \u00b7 Fewest " +
                           std::to_string(par) + " \u2B50\nNo hints \u00b7 No extra bowl\nStreak 1 \U0001F525\n" +
                           times(G, 10) + "\n" + times(G, par - 10) + "\nhttps://bowlful.games/play/#daily=2027-01-04\n");

    // A tap on Share hands the text to the host, and the dump shows what was shared.
    run(std::string("click ") + kShare + "\n");
    // One, not two: printing the text with the runner's command does not count as a share.
    EXPECT_EQ(shares(), 1);
    // The runner ends its output with a newline that the shared text itself does not have.
    EXPECT_EQ(lastShare() + "\n", printed);

    // The keys reach it: Tab from NEXT walks the card's buttons, Enter on Share shares again.
    bool reached = false;
    // Stops as soon as Share has the focus, because the Enter below goes to whatever is focused.
    // Six presses bound the walk, so an unreachable button fails the test instead of hanging it.
    for (int i = 0; i < 6 && !reached; ++i) {
        run("key tab\n");
        const platform::GameObject* focus = platform::focused(h.scene());
        reached = focus && focus->name() == "ShareButton";
    }
    ASSERT_TRUE(reached) << "Tab never reached Share";
    EXPECT_EQ(run("key enter\n"), "");
    EXPECT_EQ(shares(), 2);
    // The dump shows what was shared.
    EXPECT_NE(dump().find("\"shared\":\"Bowlful daily puzzle 2027-01-04\\n"), std::string::npos) << lastDump();

    // The page's screen readers are given it as a button of its own.
    bool mirrored = false;
    // Stays false when Share is missing from the list, so this checks both that it is offered and
    // what it is called.
    for (const platform::GameObject* o : ui::pressableButtons(h.scene()))
        if (o->name() == "ShareButton") mirrored = ui::buttonWords(*o) == "Share the result";
    EXPECT_TRUE(mirrored);

    // In another language the text is said in it; after the card is gone the runner still
    // has the run's last daily win.
    run("set language text de\nframes 1\n");
    // rfind from position 0 can match only at the very start, so this is a test of the prefix. It
    // ends before the number of moves, which depends on the deal.
    EXPECT_EQ(run("daily share\n").rfind("Bowlful-Tagesr\u00e4tsel 2027-01-04\nZ\u00fcge ", 0), 0u);
    // English comes back before NEXT is pressed, so that the text printed below can equal the
    // first one. Level 17 is played on Level8.
    run("set language text en\nclick Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\nexpect scene Level8\n");
    EXPECT_EQ(run("daily share\n"), printed);
}

TEST_F(ShareOnTheCard, ALevelsCardHasNoShareAndAHintAndTheExtraBowlAreTold) {
    open("Level8", 17);
    run("play-solution\nexpect isCompleted true\nframes 90\n");
    EXPECT_FALSE(locate(kShare).shown) << "a level's win is not shared";
    // Also the starting point for the count of one below, which must then come from the daily
    // card.
    EXPECT_EQ(shares(), 0);

    // The first press of AddBowl comes before an ad is loaded; the second, after the loaded report
    // and a frame, is the one followed by the ad's opening, reward and closing. Only then is the
    // extra bowl expected open, and the solution is played from that position.
    run("today 2027-01-04\nset Coins int 100\ndaily\nclick Canvas/BottomBar/Hint\n"
        "click Canvas/BottomBar/AddBowl\nad rewarded loaded\nframes 1\nclick Canvas/BottomBar/AddBowl\n"
        "ad rewarded opening\nad rewarded earned\nad rewarded closed\nframes 2\nexpect isAdBow true\n"
        "play-solution\nexpect isCompleted true\nframes 90\n");
    run(std::string("click ") + kShare + "\n");
    ASSERT_EQ(shares(), 1);
    // The newlines on both sides make this the whole line, so neither a different count nor the
    // wording for an unused bowl can match. The moves are left out of the check.
    EXPECT_NE(lastShare().find("\nHints 1 \u00b7 Extra bowl\n"), std::string::npos) << lastShare();
}

}  // namespace
}  // namespace bowlful
