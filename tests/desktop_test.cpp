// The desktop front end's own matters: the command line's new words, the debug log's file and
// its rotation, and a window that keeps the terminal quiet.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop_sync.h"
#include "app/log_file.h"
#include "app/options.h"
#include "app/raise_request.h"
#include "app/save_session.h"
#include "app/window.h"
#include "app/window_settings.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/storage_faults.h"
#include "profile/Sync.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace bowlful;

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DesktopOptionsTest, SaveWordsAndVersionParseAndBadMixesAreRefused) {
    using Action = app::AppOptions::SaveAction;
    const app::AppOptions exported = app::parseOptions({"--export-save", "out.sqlite3", "--prefs", "p.sqlite3"});
    EXPECT_EQ(exported.saveAction, Action::Export);
    EXPECT_EQ(exported.saveFile, "out.sqlite3");
    EXPECT_EQ(exported.prefsPath, "p.sqlite3");
    EXPECT_EQ(app::parseOptions({"--import-save", "in"}).saveAction, Action::Import);
    EXPECT_EQ(app::parseOptions({"--reset-save"}).saveAction, Action::Reset);
    EXPECT_FALSE(exported.force);
    EXPECT_TRUE(app::parseOptions({"--force", "--export-save", "out"}).force);
    EXPECT_TRUE(app::parseOptions({"--version"}).version);
    EXPECT_TRUE(app::parseOptions({"-v"}).verbose);

    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--export-save"},
             {"--import-save", ""},
             {"--export-save", "a", "--import-save", "b"},
             {"--reset-save", "--reset-save"},
             {"--reset-save", "--script", "-"},
             {"--import-save", "in", "--force"},
             {"--force"},
             {"--export-save", "a", "--force", "--force"},
         }) {
        EXPECT_THROW(app::parseOptions(bad), app::OptionsError) << bad[0] << " " << bad.size();
    }
}

// The command line as GNU tools take it: a value after "=" or as the next word, "--" ending the
// options; a word the game does not know is refused in one line naming it.
TEST(DesktopOptionsTest, ValuesJoinedOrApartAndTheEndOfOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string prefs, script, error;  // error: empty when the line is taken
    };
    const std::vector<Case> cases = {
        {{"--prefs=p.sqlite3"}, "p.sqlite3", "", ""},
        {{"--prefs", "p.sqlite3"}, "p.sqlite3", "", ""},
        {{"--prefs=a=b"}, "a=b", "", ""},                       // only the first "=" splits
        {{"--script=-", "--prefs=--x"}, "--x", "-", ""},        // a value may start with dashes
        {{"--prefs", "--", "--script", "-"}, "--", "-", ""},    // the next word is the value, even "--"
        {{"--script", "-", "--"}, "", "-", ""},                 // "--" at the end changes nothing
        {{"--prefs="}, "", "", "--prefs needs a file name"},
        {{"--prefs=a", "--prefs=b"}, "", "", "--prefs is given twice"},
        {{"--size=800x600x"}, "", "", "--size takes WIDTHxHEIGHT"},
        {{"--verbose=yes"}, "", "", "--verbose takes no value, not \"yes\""},
        {{"--force=no", "--export-save", "x"}, "", "", "--force takes no value"},
        {{"--x"}, "", "", "unknown option '--x'; see 'bowlful --help'"},
        {{"--x=1"}, "", "", "unknown option '--x=1'; see 'bowlful --help'"},
        {{"-q"}, "", "", "unknown option '-q'; see 'bowlful --help'"},
        {{"--", "--verbose"}, "", "", "unexpected argument '--verbose'; see 'bowlful --help'"},
        {{"level.txt"}, "", "", "unexpected argument 'level.txt'; see 'bowlful --help'"},
    };
    for (const Case& c : cases) {
        std::string said;
        app::AppOptions o;
        try {
            o = app::parseOptions(c.args);
        } catch (const app::OptionsError& e) {
            said = e.what();
        }
        SCOPED_TRACE(::testing::PrintToString(c.args));
        if (c.error.empty()) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(o.prefsPath, c.prefs);
            EXPECT_EQ(o.scriptPath, c.script);
        } else {
            EXPECT_NE(said.find(c.error), std::string::npos) << said;
        }
    }
    EXPECT_EQ(app::parseOptions({"--size=800x600"}).width, 800);
    EXPECT_EQ(app::parseOptions({"--ads=never", "--script", "-"}).adFill, platform::ads::NetworkSettings::Fill::Never);
}

TEST(LogFileTest, LinesAreStampedAndAFullFileIsRotatedToOneOlderFile) {
    TempDir dir("bowlful-log");
    const std::string path = dir.file("state/bowlful/bowlful.log");
    std::string error;
    auto log = app::LogFile::open(path, error);
    ASSERT_TRUE(log) << error << " (the folder is made)";
    log->write("first line");
    EXPECT_TRUE(std::regex_search(bytesOf(path), std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d first line\n$)")))
        << bytesOf(path);

    const std::string line(1000, 'x');
    const int lines = 3 * app::LogFile::kMaxBytes / 1000;  // enough to fill it three times over
    for (int i = 0; i < lines; ++i) log->write(line);
    log.reset();
    const auto size = [](const std::string& p) { return static_cast<long>(fs::file_size(p)); };
    ASSERT_TRUE(fs::exists(path + ".1"));
    EXPECT_FALSE(fs::exists(path + ".2"));
    EXPECT_LE(size(path), app::LogFile::kMaxBytes + 1100);
    EXPECT_LE(size(path + ".1"), app::LogFile::kMaxBytes + 1100);
    EXPECT_GE(size(path + ".1"), app::LogFile::kMaxBytes);

    // A full file met at the start goes aside before the first line of the new game.
    std::ofstream(path, std::ios::trunc) << std::string(app::LogFile::kMaxBytes, 'o');
    log = app::LogFile::open(path, error);
    ASSERT_TRUE(log) << error;
    log->write("new game");
    EXPECT_EQ(size(path + ".1"), app::LogFile::kMaxBytes);
    EXPECT_NE(bytesOf(path).find("new game"), std::string::npos);
    EXPECT_LT(size(path), 100);
}

// Runs a window for a few frames on a board that logs its deal, with stderr sent to a file
// (on a disk that refuses every write from the start, with `diskFull`); gives what reached
// stderr.
std::string playWindowCapturingStderr(const TempDir& dir, bool verbose, bool diskFull = false,
                                      const char* audioDriver = nullptr) {
    const std::string prefs = dir.file("prefs.sqlite3");
    {
        std::string error;
        auto store = platform::PrefStore::open(prefs, error);
        EXPECT_TRUE(store) << error;
        store->setInt("level", 12);  // level 12 plays on a board that logs "Count = 8" when it deals
        store->setInt("levelCurrent", 12);
    }
    platform::storage_faults::install();
    platform::storage_faults::failWrites(diskFull);
    const std::string errPath = dir.file(verbose ? "stderr-verbose.txt" : "stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* err = std::fopen(errPath.c_str(), "w");
    ::dup2(::fileno(err), 2);
    int code = -1;
    const char* wasDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string keptDriver = wasDriver ? wasDriver : "";
    if (audioDriver) ::setenv("SDL_AUDIODRIVER", audioDriver, 1);
    // The window remembers its size under the config folder: this game's own, not the user's
    // (shared, it is written by every window test running beside this one).
    const char* wasConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keptConfig = wasConfig ? wasConfig : "";
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    {
        const app::DesktopLog log(dir.file("state/bowlful.log"), verbose);
        app::AppOptions options;
        options.prefsPath = prefs;
        code = app::runWindow(options, [](long long frame) {
            if (frame == 10) std::cerr << "bowlful: something went wrong\n";  // as the front end reports a problem
            return frame < 30;
        });
    }
    if (audioDriver) wasDriver ? ::setenv("SDL_AUDIODRIVER", keptDriver.c_str(), 1) : ::unsetenv("SDL_AUDIODRIVER");
    wasConfig ? ::setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    std::cerr << "after the window\n";  // the terminal alone again
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(err);
    platform::storage_faults::failWrites(false);
    EXPECT_EQ(code, 0) << "nothing the game wrote was left unsaved";
    return bytesOf(errPath);
}

TEST(LogFileTest, TheWindowLogsToItsFileAndPrintsOnlyProblemsUnlessVerbose) {
    TempDir dir("bowlful-window-log");
    EXPECT_EQ(playWindowCapturingStderr(dir, false), "bowlful: something went wrong\nafter the window\n")
        << "a game played quietly says nothing on the terminal but its problems";
    const std::string logged = bytesOf(dir.file("state/bowlful.log"));
    EXPECT_NE(logged.find(" Bowlful " + std::string(app::versionText()) + " started\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find(" Count = 8\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find(" bowlful: something went wrong\n"), std::string::npos) << "problems are in the file too";
    EXPECT_EQ(logged.find("after the window"), std::string::npos) << logged;

    const std::string verbose = playWindowCapturingStderr(dir, true);
    EXPECT_NE(verbose.find("Count = 8\n"), std::string::npos) << verbose;
    // Both games appended to one file, each of its lines once.
    const std::string both = bytesOf(dir.file("state/bowlful.log"));
    int deals = 0;
    for (size_t at = both.find("Count = 8\n"); at != std::string::npos; at = both.find("Count = 8\n", at + 1)) ++deals;
    EXPECT_EQ(deals, 2) << both;
    platform::Log::setEcho(false);
}

// Without a sound card the sound library's own layers (ALSA) complain; their lines go to the
// log file, and the terminal hears only the game's one line about playing silently.
TEST(LogFileTest, TheSoundLibrarysOwnComplaintsGoToTheLogNotTheTerminal) {
    TempDir dir("bowlful-window-alsa");
    const std::string said = playWindowCapturingStderr(dir, false, false, "alsa");
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    EXPECT_NE(said.find("after the window\n"), std::string::npos) << "the terminal is given back" << said;
    const std::string logged = bytesOf(dir.file("state/bowlful.log"));
    if (said.find("no sound") != std::string::npos) {  // no card here: what ALSA said is in the file
        EXPECT_NE(logged.find("ALSA"), std::string::npos) << logged;
    }
}

// A full disk at start does not keep the window from opening on the saved game: it says so on
// stderr (and on screen) and plays.
TEST(DesktopWindowTest, AFullDiskAtStartOpensTheWindowAllTheSame) {
    TempDir dir("bowlful-window-full");
    const std::string said = playWindowCapturingStderr(dir, false, true);
    EXPECT_NE(said.find("bowlful: the preferences \"" + dir.file("prefs.sqlite3") + "\" cannot be written now (disk I/O error); the game plays on"),
              std::string::npos)
        << said;
    EXPECT_NE(bytesOf(dir.file("state/bowlful.log")).find(" Count = 8\n"), std::string::npos) << "the saved level 12 dealt";
}

// A desktop places a new window by its frame's corner and tells where its inside is. Kept as
// the frame's corner, the place stays put however often the game starts.
TEST(WindowPlaceTest, TheWindowReopensWhereItWasWhateverTheFrame) {
    for (const app::FrameBorders frame : {app::FrameBorders{}, app::FrameBorders{20, 1}, app::FrameBorders{37, 4}}) {
        SCOPED_TRACE(std::to_string(frame.top) + "," + std::to_string(frame.left));
        app::WindowSettings s;
        app::rememberPlace(s, 71, 140, frame);  // the player left its inside at 71,140
        for (int start = 0; start < 3; ++start) {
            // The desktop puts the frame at the remembered corner; the inside lands inside it.
            const int insideX = *s.x + frame.left, insideY = *s.y + frame.top;
            EXPECT_EQ(insideX, 71);
            EXPECT_EQ(insideY, 140);
            app::rememberPlace(s, insideX, insideY, frame);  // closed again where it opened
        }
    }
}

// Sets XDG_RUNTIME_DIR for one test and puts it back after.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const std::string& path) {
        if (!path.empty()) std::filesystem::create_directories(path);
        if (const char* was = std::getenv("XDG_RUNTIME_DIR")) was_ = was;
        if (path.empty()) ::unsetenv("XDG_RUNTIME_DIR");
        else ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (was_.empty()) ::unsetenv("XDG_RUNTIME_DIR");
        else ::setenv("XDG_RUNTIME_DIR", was_.c_str(), 1);
    }

private:
    std::string was_;
};

// Writes `bytes` into the pipe at `path` as any program of the user could.
void sendToPipe(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(RaiseRequestTest, OnlyARaiseOrOpenLineFromTheUsersOwnPipeBringsTheWindowForward) {
    TempDir dir("bowlful-raise");
    const RuntimeFolder runtime(dir.file("run"));
    const std::string prefs = dir.file("prefs.sqlite3");
    std::ofstream(prefs) << "";
    EXPECT_FALSE(app::askRunningGameToRaise(prefs)) << "nobody listens yet";

    std::string error;
    auto listener = app::RaiseListener::listen(prefs, error);
    ASSERT_TRUE(listener) << error;
    struct stat folder{};
    ASSERT_EQ(::stat(dir.file("run/bowlful").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the folder is the user's alone";
    EXPECT_FALSE(listener->take().raise);

    EXPECT_TRUE(app::askRunningGameToRaise(prefs));
    EXPECT_TRUE(app::askRunningGameToRaise(prefs));
    app::RaiseRequests asked = listener->take();
    EXPECT_TRUE(asked.raise) << "two copies started: one raise";
    EXPECT_EQ(asked.link, std::nullopt);
    EXPECT_FALSE(listener->take().raise) << "and only once";
    EXPECT_TRUE(app::askRunningGameToRaise(prefs, "bowlful://level=3"));
    EXPECT_TRUE(app::askRunningGameToRaise(prefs, "#level=4"));
    asked = listener->take();
    EXPECT_TRUE(asked.raise);
    EXPECT_EQ(asked.link, "#level=4") << "the last link wins";
    EXPECT_EQ(asked.refused, 0) << "the raise beside each link is a request too";

    // A whole "raise" or "open LINK" line asks, whatever lines come beside it; nothing else
    // does. A request in pieces is joined; a line too long to be one is dropped up to its end.
    // The link is handed over as it came: the game checks it as any link from outside.
    const std::string pipe = app::raisePipePath(prefs);
    const std::string junk(10000, 'x');
    const std::string longest(app::kMostLinkInRequest, 'l');
    struct Case {
        std::string bytes;
        bool raises;
        std::optional<std::string> link;
        int refused;
    };
    for (const Case& c : {Case{"ra", false, {}, 0}, Case{"ise", false, {}, 0}, Case{"\n", true, {}, 0},
                          Case{"RAISE\n", false, {}, 1}, Case{"raise \n", false, {}, 1}, Case{"raiseraise\n", false, {}, 1},
                          Case{"\n\n", false, {}, 2}, Case{"raise\n/usr/bin/xterm\n", true, {}, 1},
                          Case{"open /etc/passwd\n", true, "/etc/passwd", 0}, Case{"open \n", false, {}, 1},
                          Case{"open\n", false, {}, 1}, Case{"OPEN #level=3\n", false, {}, 1},
                          Case{"open #level=3\x1b[2J\n", false, {}, 1}, Case{"open #le\rvel=3\n", false, {}, 1},
                          Case{"open " + longest + "\n", true, longest, 0}, Case{"open " + longest + "l\n", false, {}, 1},
                          Case{junk + "\nraise\n", true, {}, 1}, Case{junk + "raise\n", false, {}, 1},
                          Case{"raise", false, {}, 0}, Case{junk + "\n", false, {}, 1}}) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        platform::Log::clear();
        sendToPipe(pipe, c.bytes);
        asked = listener->take();
        EXPECT_EQ(asked.raise, c.raises);
        EXPECT_EQ(asked.link, c.link);
        EXPECT_EQ(asked.refused, c.refused);
        const std::vector<std::string> logged = platform::Log::lines();
        EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                                [](const std::string& l) { return l.find("line(s) sent to this window") != std::string::npos; }),
                  c.refused > 0 ? 1 : 0)
            << "a refusal is logged, once a look";
    }

    // A flood of requests written in blocks that split them: one raise, in one frame.
    std::string flood;
    for (int i = 0; i < 8000; ++i) flood += app::kRaiseRequest;
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    for (std::size_t at = 0; at < flood.size(); at += 4096)
        ASSERT_GT(::write(fd, flood.data() + at, std::min<std::size_t>(4096, flood.size() - at)), 0);
    ::close(fd);
    EXPECT_TRUE(listener->take().raise);
    EXPECT_FALSE(listener->take().raise) << "the whole flood was one raise";

    // Another save's game is not the one asked.
    const std::string other = dir.file("other.sqlite3");
    std::ofstream(other) << "";
    EXPECT_FALSE(app::askRunningGameToRaise(other, "#level=3"));
    EXPECT_FALSE(listener->take().raise);

    listener.reset();
    EXPECT_FALSE(std::filesystem::exists(pipe)) << "the pipe goes with the game";
    EXPECT_FALSE(app::askRunningGameToRaise(prefs));
}

TEST(RaiseRequestTest, AFolderOthersCanEnterOrNoRuntimeFolderMeansNoListening) {
    TempDir dir("bowlful-raise-open");
    const std::string prefs = dir.file("prefs.sqlite3");
    std::ofstream(prefs) << "";
    std::string error;
    {
        const RuntimeFolder none("");
        EXPECT_EQ(app::raisePipePath(prefs), "");
        EXPECT_FALSE(app::RaiseListener::listen(prefs, error));
        EXPECT_FALSE(app::askRunningGameToRaise(prefs));
    }
    const RuntimeFolder runtime(dir.file("run"));
    std::filesystem::create_directories(dir.file("run/bowlful"));
    ::chmod(dir.file("run/bowlful").c_str(), 0755);
    EXPECT_FALSE(app::RaiseListener::listen(prefs, error));
    EXPECT_NE(error.find("is not a folder of this user's alone"), std::string::npos) << error;

    // A plain file at the pipe's name in a private folder is not written to.
    ::chmod(dir.file("run/bowlful").c_str(), 0700);
    const std::string pipe = app::raisePipePath(prefs);
    std::ofstream(pipe) << "";
    EXPECT_FALSE(app::askRunningGameToRaise(prefs));
    EXPECT_EQ(bytesOf(pipe), "");
}

// The save held by another running game is told apart from a save that cannot be used.
TEST(DesktopWindowTest, ASaveHeldByAnotherGameIsToldApart) {
    TempDir dir("bowlful-in-use");
    const std::string prefs = dir.file("prefs.sqlite3");
    std::ostringstream said;
    app::OpenedSave first = app::openSave(prefs, said);
    ASSERT_TRUE(first.store) << said.str();
    EXPECT_FALSE(first.inUse);
    app::OpenedSave second = app::openSave(prefs, said);
    EXPECT_FALSE(second.store);
    EXPECT_TRUE(second.inUse);
    EXPECT_NE(said.str().find("\"" + prefs + "\" cannot be used: Preferences at " + prefs + " are already in use by another game"),
              std::string::npos)
        << "stderr keeps the technical line: " << said.str();

    std::filesystem::create_directories(dir.file("folder.sqlite3"));
    app::OpenedSave folder = app::openSave(dir.file("folder.sqlite3"), said);
    EXPECT_FALSE(folder.store);
    EXPECT_FALSE(folder.inUse) << said.str();
}

}  // namespace

namespace {

// The command line's link: an address alone (the menu entry hands bowlful:// ones over), or
// after --open; one at a time, and only for the window.
TEST(DesktopOptionsTest, ALinkComesAloneOrAfterOpen) {
    struct Case {
        std::vector<std::string> args;
        std::string link, error;  // error: empty when the line is taken
    };
    const std::vector<Case> cases = {
        {{"https://bowlful.example/play/#level=1234"}, "https://bowlful.example/play/#level=1234", ""},
        {{"bowlful://daily=2027-01-04", "--prefs", "p"}, "bowlful://daily=2027-01-04", ""},
        {{"--open", "#level=3"}, "#level=3", ""},
        {{"--open=#replay=12~1-2"}, "#replay=12~1-2", ""},  // the first "=" splits, the link keeps its own
        {{"--open", "level=3"}, "level=3", ""},           // after --open, the form is the link's to check
        {{"level=3"}, "", "unexpected argument 'level=3'"},
        {{"--open"}, "", "--open needs a value"},
        {{"--open="}, "", "--open needs a link"},
        {{"--open", "a", "--open", "b"}, "", "--open is given twice"},
        {{"bowlful://level=3", "https://x/#level=4"}, "", "one link at a time"},
        {{"--script", "-", "bowlful://level=3"}, "", "a link opens in the window"},
        {{"--reset-save", "--open", "#level=3"}, "", "a link opens in the window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::string said;
        app::AppOptions o;
        try {
            o = app::parseOptions(c.args);
        } catch (const app::OptionsError& e) {
            said = e.what();
        }
        if (c.error.empty()) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(o.link, c.link);
        } else {
            EXPECT_NE(said.find(c.error), std::string::npos) << said;
        }
    }
}

// The window started with a link: its board over the entry scene, or the refusal on stderr
// (and over the game); the log says which.
struct LinkedWindow {
    std::string stderrText, logged;
};
LinkedWindow playWindowWithLink(const TempDir& dir, const std::string& link) {
    const std::string prefs = dir.file("prefs.sqlite3");
    {
        std::string error;
        auto store = platform::PrefStore::open(prefs, error);
        EXPECT_TRUE(store) << error;
        store->setInt("level", 12);
        store->setInt("levelCurrent", 12);
    }
    const std::string errPath = dir.file("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* err = std::fopen(errPath.c_str(), "w");
    ::dup2(::fileno(err), 2);
    const char* wasConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keptConfig = wasConfig ? wasConfig : "";
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    int code = -1;
    {
        const app::DesktopLog log(dir.file("state/bowlful.log"), false);
        app::AppOptions options = app::parseOptions({"--prefs", prefs, link});
        code = app::runWindow(options, [](long long frame) { return frame < 20; });
    }
    wasConfig ? ::setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(err);
    EXPECT_EQ(code, 0);
    return {bytesOf(errPath), bytesOf(dir.file("state/bowlful.log"))};
}

TEST(DesktopLinkTest, TheWindowOpensTheLinkOfItsCommandLineOrSaysWhyNot) {
    // Eight bowls, five colours, that three moves sort (1-6, 2-1, 6-2); and one the solver
    // proves cannot be won.
    const std::string nearlySorted = "-%20/%200%200%200%201%20/%201%201%201%200%20/%202%202%202%202%20/%203%203%203%203%20/"
                                     "%204%204%204%204%20/%20-%20/%20-";
    const std::string lost = "-%20/%203%20/%201%203%201%202%20/%201%20/%200%204%200%200%20/%204%202%203%200%20/"
                             "%202%201%204%202%20/%203%204";
    struct Case {
        std::string link;
        std::string logged;  // the log's line for the link
        std::string said;    // on stderr: empty when the link opens
        std::string count;   // the board that is dealt, by its bowls
    };
    // The level in play is 12 (eight bowls); a day long past plays as practice whatever the
    // clock says today.
    const std::vector<Case> cases = {
        {"https://bowlful.example/#level=500", "Opening a link: level 500 as practice (the highest reached is 12)", "",
         "15"},
        {"bowlful://level=0", "The link is refused: There is no level 0",
         "bowlful: There is no level 0: levels go from 1 to 1000000000\n", "8"},
        {"bowlful://daily=2026-12-23", "Opening a link: the daily puzzle of 2026-12-23 as practice", "", "11"},
        {"https://bowlful.example/#daily=9999-12-31", "The link is refused: The daily puzzle of 9999-12-31 is not out yet",
         "bowlful: The daily puzzle of 9999-12-31 is not out yet\n", "8"},
        {"https://bowlful.example/#position=" + nearlySorted, "Opening a link: a position on Level7 as practice", "", "8"},
        {"bowlful://position=" + lost, "The link is refused: This position cannot be won", "bowlful: This position cannot be won\n",
         "8"},
        {"https://bowlful.example/#replay=" + nearlySorted + "~1-6.2-1.6-2", "Opening a link: a replay of a position on Level7 (3 steps)", "", "8"},
        {"bowlful://replay=2026-12-23~1-0", "The replay is refused: step 1: the move 1-0 breaks the rules here", "", "11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        TempDir dir("bowlful-window-link");
        const LinkedWindow w = playWindowWithLink(dir, c.link);
        EXPECT_EQ(w.stderrText, c.said);
        EXPECT_NE(w.logged.find(c.logged), std::string::npos) << w.logged;
        EXPECT_NE(w.logged.find(" Count = " + c.count + "\n"), std::string::npos) << w.logged;
    }
    platform::Log::setEcho(false);
}

#ifdef BOWLFUL_EXE
// The game started again with a link while it runs: the running window comes forward and
// opens that board (the second copy exits); a link it refuses is told over the window; lines
// that are no request change nothing and are logged.
TEST(DesktopLinkTest, ASecondCopyHandsItsLinkToTheRunningGame) {
    TempDir dir("bowlful-second-link");
    const RuntimeFolder runtime(dir.file("run"));
    const std::string prefs = dir.file("prefs.sqlite3");
    {
        std::string error;
        auto store = platform::PrefStore::open(prefs, error);
        ASSERT_TRUE(store) << error;
        store->setInt("level", 12);
        store->setInt("levelCurrent", 12);
    }
    // The second copy, as a player starts it from a link in a browser.
    const auto startSecond = [&](const std::string& link, const std::string& name) {
        const pid_t pid = fork();
        if (pid == 0) {
            ::setenv("XDG_STATE_HOME", dir.file(name).c_str(), 1);
            const int err = ::open(dir.file(name + ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            ::execl(BOWLFUL_EXE, "bowlful", "--prefs", prefs.c_str(), link.c_str(), nullptr);
            ::_exit(127);
        }
        return pid;
    };
    struct Second {
        std::string link, name;
        pid_t pid = -1;
        int status = -1;
    };
    std::vector<Second> seconds = {{"bowlful://level=500", "second"}, {"bowlful://level=0", "refused"}};
    std::size_t next = 0;
    long long waitFrom = 0;
    std::string sceneAfterLinks, sceneAfterJunk;
    const char* wasConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keptConfig = wasConfig ? wasConfig : "";
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    int code = -1;
    {
        const app::DesktopLog log(dir.file("state/bowlful.log"), false);
        const app::AppOptions options = app::parseOptions({"--prefs", prefs});
        const auto sceneName = [] { return platform::Engine::current().scene()->name(); };
        code = app::runWindow(options, [&](long long pass) {
            if (pass < 10) return true;
            if (next < seconds.size()) {
                Second& s = seconds[next];
                if (s.pid < 0) {
                    s.pid = startSecond(s.link, s.name);
                    waitFrom = pass;
                } else if (::waitpid(s.pid, &s.status, WNOHANG) == s.pid) {
                    ++next;  // the window takes the request on its next passes
                }
                return pass - waitFrom < 1200;  // the second copy ends in well under that
            }
            if (sceneAfterLinks.empty()) {
                if (pass - waitFrom < 30) return true;
                sceneAfterLinks = sceneName();
                // Lines that are no request, and a link past the longest there is.
                const std::string pipe = app::raisePipePath(prefs);
                sendToPipe(pipe, "open #level=3\x1b[2J\nopen " + std::string(app::kMostLinkInRequest + 1, '1') +
                                     "\nplay level 3\n");
                waitFrom = pass;
                return true;
            }
            if (pass - waitFrom < 30) return true;
            sceneAfterJunk = sceneName();
            return false;
        });
    }
    wasConfig ? ::setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    platform::Log::setEcho(false);
    EXPECT_EQ(code, 0) << "the running game played on";
    for (const Second& s : seconds) {
        SCOPED_TRACE(s.link);
        ASSERT_TRUE(WIFEXITED(s.status)) << s.status;
        EXPECT_EQ(WEXITSTATUS(s.status), app::kExitPrefs);
        EXPECT_NE(bytesOf(dir.file(s.name + ".stderr"))
                      .find("bowlful: the game is already open; its window was asked to come forward and open the link\n"),
                  std::string::npos)
            << bytesOf(dir.file(s.name + ".stderr"));
    }
    const std::string logged = bytesOf(dir.file("state/bowlful.log"));
    EXPECT_NE(logged.find("Another copy of the game was started; this window comes forward"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Opening a link: level 500 as practice (the highest reached is 12)"), std::string::npos) << logged;
    EXPECT_NE(logged.find(" Count = 15\n"), std::string::npos) << "level 500 deals on the largest board: " << logged;
    EXPECT_NE(logged.find("The link is refused: There is no level 0"), std::string::npos) << logged;
    EXPECT_EQ(sceneAfterLinks, "Level14") << "the refused link left level 500 open";
    EXPECT_NE(logged.find("Refused 3 line(s) sent to this window"), std::string::npos) << logged;
    EXPECT_EQ(sceneAfterJunk, sceneAfterLinks) << "what is no request opens nothing";
    EXPECT_EQ(logged.find("Opening a link: level 3"), std::string::npos) << logged;
}
#endif  // BOWLFUL_EXE

}  // namespace

namespace bowlful::app {
namespace {

// A device's secret is its server's: started with another server, the desktop starts anew
// there and never sends it the old one; the same server, with or without its last "/", keeps it.
TEST(DesktopSyncTest, ASecretStaysWithTheServerThatGaveIt) {
    TempDir dir("desktop-sync");
    const std::string path = dir.file("save.sqlite");
    std::string error;
    auto store = platform::PrefStore::open(path, error);
    ASSERT_TRUE(store) << error;
    const std::string secret(64, 'a');
    struct Case {
        const char* asked;
        bool keepsSecret;
    } cases[] = {{"http://127.0.0.1:9/", true}, {"http://127.0.0.1:9", true}, {"http://elsewhere.example:9", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        sync::Kept kept;
        kept.server = "http://127.0.0.1:9";
        kept.secret = secret;
        kept.device = "d1";
        kept.off = true;
        ASSERT_TRUE(sync::writeKept(path, kept));
        const auto s = DesktopSync::start(*store, std::string(c.asked));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->client().kept().secret.empty(), !c.keepsSecret);
        EXPECT_EQ(sync::readKept(path).secret.empty(), !c.keepsSecret) << "as kept beside the save";
        EXPECT_EQ(sync::readKept(path).server, c.asked);
        EXPECT_TRUE(sync::readKept(path).off) << "off stays off";
    }
}

}  // namespace
}  // namespace bowlful::app
