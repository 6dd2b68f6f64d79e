// The game executable: the window by default, the headless runner with --script.

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/keys.h"
#include "app/options.h"
#include "app/runner.h"
#include "app/window.h"
#include "platform/harness.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "scenes/BoardScene.h"

namespace {

using namespace bowlful::app;

int runScript(const AppOptions& options) {
    std::ifstream file;
    std::istream* in = &std::cin;
    std::string source = "<stdin>";
    if (options.scriptPath != "-") {
        file.open(options.scriptPath);
        if (!file) {
            std::cerr << "bowlful: cannot read the script \"" << options.scriptPath << "\"\n";
            return 2;
        }
        in = &file;
        source = options.scriptPath;
    }

    std::unique_ptr<platform::PrefStore> store;
    // The runner prints what the game logs in its dumps; errors of its own go to stderr.
    platform::Log::setEcho(false);
    if (!options.prefsPath.empty()) {
        std::string error;
        store = platform::PrefStore::open(options.prefsPath, error);
        if (!store) {
            std::cerr << "bowlful: the preferences \"" << options.prefsPath << "\" cannot be used: " << error << "\n";
            return 3;
        }
        if (!store->movedAsidePath().empty())
            std::cerr << "bowlful: the preferences \"" << options.prefsPath << "\" were damaged; moved aside to \""
                      << store->movedAsidePath() << "\" and started empty\n";
    }

    platform::Harness harness(std::move(store));
    bowlful::registerGameScenes(harness.engine());
    Runner runner(harness, std::cout);
    runner.setAdFill(options.adFill);
    runner.setEntryScene(bowlful::kEntryScene);
    registerRenderCommands(runner);
    registerKeyCommands(runner);
    return runner.run(*in, source);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        AppOptions options;
        try {
            options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        } catch (const OptionsError& e) {
            std::cerr << "bowlful: " << e.what() << "\n\n" << usageText();
            return 2;
        }
        if (options.help) {
            std::cout << usageText();
            return 0;
        }
        if (!options.scriptPath.empty()) return runScript(options);
        if (options.prefsPath.empty()) options.prefsPath = platform::defaultPrefsPath();
        return runWindow(options);
    } catch (const std::exception& e) {
        std::cerr << "bowlful: " << e.what() << "\n";
        return 1;
    }
}
