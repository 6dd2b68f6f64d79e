// The game executable: the window by default, the headless runner with --script.

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_sync.h"  // the desktop's sync (not in the runner under node)
#include "app/log_file.h"
#include "app/options.h"
#include "app/runner.h"
#include "app/window.h"
#include "app/save_session.h"
#include "platform/harness.h"
#include "platform/host.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/save_file.h"
#include "profile/Replica.h"
#include "profile/SaveKeys.h"
#include "platform/storage_faults.h"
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
    // The runner prints what the game logs in its dumps (from the first line, those of opening
    // the store included); errors of its own go to stderr.
    platform::Log::setEcho(options.verbose);
    if (!options.prefsPath.empty()) {
        // Scripts can make the disk refuse writes (the `disk` command); until then it passes
        // everything through.
        platform::storage_faults::install();
        OpenedSave save = openSave(options.prefsPath, std::cerr);
        if (!save.store) return kExitPrefs;
        store = std::move(save.store);
    }

    platform::Host host(std::move(store));
    platform::Harness harness(host);
    bowlful::registerGameScenes(harness.engine());
    Runner runner(harness, std::cout);
    runner.setAdFill(options.adFill);
    runner.setEntryScene(bowlful::kEntryScene);
#ifndef __EMSCRIPTEN__
    // A script syncs when it says so (`sync now`), never on its own: what it prints is its own.
    std::unique_ptr<DesktopSync> sync;
    if (!harness.prefs().path().empty()) sync = DesktopSync::start(harness.prefs(), options.syncServer);
    else if (options.syncServer && !options.syncServer->empty())
        std::cerr << "bowlful: --sync-server needs --prefs FILE in a script (a save in memory has nothing to sync)\n";
    if (sync) {
        sync->client().syncOnItsOwn(false);
        runner.setSyncClient(&sync->client());
    }
#else
    // The runner under node has no network client (the page syncs with fetch).
    if (options.syncServer && !options.syncServer->empty())
        std::cerr << "bowlful: --sync-server is for the desktop; this runner does not sync\n";
#endif
    // The settings a script opens show and drive the same client its `sync` commands do.
    const bowlful::sync::HostClient syncForTheSettings(runner.syncClient());
    const int code = runner.run(*in, source);
    runner.setSyncClient(nullptr);
    return exitCodeOf(code, reportUnsaved(harness.prefs()));
}

// --export-save, --import-save, --merge-save, --reset-save: what was done goes to stdout, a
// refusal to stderr.
int runSaveAction(const AppOptions& options) {
    using Action = AppOptions::SaveAction;
    const std::string store = options.prefsPath.empty() ? platform::defaultPrefsPath() : options.prefsPath;
    platform::Log::setEcho(options.verbose);
    std::string error;
    platform::SaveChange done;
    bool ok = false;
    bowlful::replica::Gained gained;
    switch (options.saveAction) {
    case Action::Export:
        ok = platform::exportSave(store, options.saveFile, bowlful::checkSavedEntry,
                                  options.force ? platform::ExistingFile::Replace : platform::ExistingFile::Keep, error);
        break;
    case Action::Import:
        ok = platform::importSave(store, options.saveFile, bowlful::checkSavedEntry, done, error);
        // Another device's save in place of this one's: this device counts anew under a new name.
        if (ok) bowlful::forgetDevice(store);
        break;
    case Action::Merge:
        ok = platform::mergeSave(store, options.saveFile, bowlful::checkSavedEntry,
                                 [&gained](platform::PrefStore& into, const platform::PrefStore& incoming, std::string& why) {
                                     return bowlful::mergeSaves(into, incoming, gained, why);
                                 },
                                 done, error);
        break;
    case Action::Reset:
        ok = platform::resetSave(store, done, error);
        if (ok) bowlful::forgetDevice(store);
        break;
    case Action::None: break;
    }
    if (!ok) {
        std::cerr << "bowlful: " << error << "\n"
                  << (options.saveAction == Action::Export ? "" : "bowlful: the save was left as it was\n");
        return kExitPrefs;
    }
    if (options.saveAction == Action::Export)
        std::cout << "Exported the save " << store << " to " << options.saveFile << "\n";
    else if (options.saveAction == Action::Merge)
        std::cout << "Merged " << options.saveFile << " into the save " << store << ": "
                  << bowlful::gainedText(gained) << "\n";
    else
        std::cout << (options.saveAction == Action::Import ? "Imported " + options.saveFile + " into the save "
                                                            : "Reset the save ")
                  << store << " (" << done.entries << " entries now)\n";
    if (!done.backupPath.empty())
        std::cout << "The save as it was is kept in " << done.backupPath << " (bowlful --import-save "
                  << done.backupPath << (options.prefsPath.empty() ? "" : " --prefs " + store)
                  << " brings it back)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        AppOptions options;
        try {
            options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        } catch (const UnknownOption& e) {
            std::cerr << "bowlful: " << e.what() << "\n";
            return 2;
        } catch (const OptionsError& e) {
            std::cerr << "bowlful: " << e.what() << "\n\n" << usageText();
            return 2;
        }
        if (options.help) {
            std::cout << usageText();
            return 0;
        }
        if (options.version) {
            std::cout << "bowlful " << versionText() << "\n";
            return 0;
        }
        if (options.saveAction != AppOptions::SaveAction::None) return runSaveAction(options);
        if (!options.scriptPath.empty()) return runScript(options);
        if (options.prefsPath.empty()) options.prefsPath = platform::defaultPrefsPath();
        const DesktopLog log(defaultLogPath(), options.verbose);
        platform::Log::write("Save: " + options.prefsPath);  // for whoever reads the log with a bug report
        return runWindow(options);
    } catch (const std::exception& e) {
        std::cerr << "bowlful: " << e.what() << "\n";
        return 1;
    }
}
