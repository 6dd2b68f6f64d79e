#pragma once
// The preference store: typed 32-bit int, 32-bit float and text values by key, kept in an
// SQLite file. Every write is committed at once (WAL, full sync), so a value the game wrote is
// never lost to a killed process; several writes that belong together are one commit
// (PrefGroup below). Reads come from memory.
//
// A commit that fails (disk full, I/O error, read-only file) keeps the values in memory and
// retries them, all together, with the next write or retryUnsaved(); the first failure writes
// the SQLite error to the log and tells the player (a "notice" hook). A front end asks
// hasUnsaved() before it exits and says so when something could not be saved.
//
// Each commit first makes sure the file it writes to is still the one at the path, as the game
// left it. A save deleted, or replaced by another file, while the game runs would otherwise
// swallow every write unseen; one changed in place (another save copied over it, or another
// program's commit) would have the game's next commits write over what was put there, or mix
// the two. Either way the store says so (a log line, and a notice once saved), sets aside the
// file found at the path as it is, and writes every value it holds to a new file there, in one
// transaction, holding the new file's lock as it held the old one's. When it cannot, the values
// wait as after any failed commit.
//
// Scripts use the static PlayerPrefs facade; the front end or a test opens a PrefStore and
// makes it current. With no store open, PlayerPrefs works in memory only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include "platform/words.h"

namespace platform {

// What the player is told when progress cannot be saved, and when it is saved again.
inline constexpr const char* kUnsavedNotice = english("Progress cannot be saved right now; the game keeps trying");
inline constexpr const char* kSavedAgainNotice = english("Progress saved");
// What the player is told once the game has written its progress to a new file, after its save
// file was deleted, or replaced by another (renamed over it or written over it), while it ran.
inline constexpr const char* kSaveDeletedNotice = english("Your save file was deleted; the game saved your progress anew");
inline constexpr const char* kSaveReplacedNotice =
    english("Your save file was replaced; that file is kept aside and your progress saved anew");

class PrefStore {
public:
    // Opens (creating if needed) the store at `path`. A file that fails SQLite's quick check
    // is moved aside with its -wal and -shm files, the store starts empty, and one log line
    // names both paths. Returns nullptr and fills `error` when the store cannot be used: in
    // particular when another running game holds it ("already in use by another game"): the
    // lock belongs to the database file itself, so another path to the same file (a symlink,
    // a hard link) is refused too.
    //
    // A disk with no room to create the file, or to set up its write-ahead log, does not stop
    // the game: the store opens on what the file holds (read without writing to the disk), or
    // empty when there is no file yet, logs why, tells the player (the kUnsavedNotice hook,
    // and lastError() is set), and saves with the first write that gets through. Nothing is
    // moved aside for lack of room.
    static std::unique_ptr<PrefStore> open(const std::string& path, std::string& error);
    // Opens a store that lives in memory only (no file).
    static std::unique_ptr<PrefStore> inMemory();
    ~PrefStore();

    int getInt(const std::string& key, int fallback) const;
    float getFloat(const std::string& key, float fallback) const;
    std::string getString(const std::string& key, const std::string& fallback) const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    // The stored value of any type, or nothing (for dumps).
    using Value = std::variant<int, float, std::string>;
    std::optional<Value> value(const std::string& key) const;
    // Every key the store holds, in no order.
    std::vector<std::string> keys() const;

    const std::string& path() const;
    // Where a corrupt file was moved at open, empty when it was sound.
    const std::string& movedAsidePath() const;

    // Values written but not yet in the file, because their commit failed.
    bool hasUnsaved() const;
    std::size_t unsavedCount() const;
    // Why the last commit failed (SQLite's words), empty when the last one succeeded.
    const std::string& lastError() const;
    // Commits what is waiting; true when nothing is left unsaved.
    bool retryUnsaved();
    // Gives up what is waiting: it never reaches the file, not even as the store closes (for a
    // change that must land whole or not at all, refused once its commit failed).
    void discardUnsaved();

    // Commits that reached the file since the store opened. A front end that keeps a copy of
    // the file elsewhere (the page, in the browser's storage) copies it again when this moves.
    std::uint64_t commitCount() const;

    // For game code that keeps something of its own in step with the values: called once for
    // each set of writes that commit together (one write, or a PrefGroup's), before they go to
    // the file, with each key written and what it held before (nothing: it had none). What the
    // hook writes joins the same commit, unseen by the hook. A store in memory only calls none.
    struct Change {
        std::string key;
        std::optional<Value> before;
    };
    using WriteHook = std::function<void(PrefStore&, const std::vector<Change>&)>;
    void setWriteHook(WriteHook hook);

    struct Impl;

private:
    friend class PrefGroup;
    explicit PrefStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The user's data folder for the game: $XDG_DATA_HOME/bowlful, else ~/.local/share/bowlful.
std::string defaultPrefsPath();

// A free name beside a store file for a copy of it: "<path>.<what>-<date>-<time>", with "-2",
// "-3" ... when taken; free of its -wal, -shm and -journal companions too.
std::string freeSiblingName(const std::string& path, const char* what);

// Several writes as one commit. Every write to the store while a PrefGroup on it lives goes to
// memory at once (reads see it) and reaches the file in one transaction when the outermost
// group ends, so a game killed at any moment keeps all of them or none. Use one wherever coins
// move together with something else:
//
//     {
//         platform::PrefGroup purchase;                  // on the current store
//         wallet->UseCoins(price);                        // "Coins" ...
//         PlayerPrefs::SetInt(ownedKey, 1);               // ... and the ownership
//     }                                                   // one commit, here
//
// Groups nest; only the outermost one commits. Keep a group to one action of the player: no
// frames or waits inside it (a scene load asked for inside is fine: it happens later).
class PrefGroup {
public:
    PrefGroup();  // on PlayerPrefs::store()
    explicit PrefGroup(PrefStore& store);
    ~PrefGroup();
    PrefGroup(const PrefGroup&) = delete;
    PrefGroup& operator=(const PrefGroup&) = delete;

private:
    PrefStore& store_;
};

struct PlayerPrefs {
    static void use(PrefStore* store);  // not owned; nullptr returns to the in-memory store
    static PrefStore& store();
    static int GetInt(const std::string& key, int fallback);
    static float GetFloat(const std::string& key, float fallback);
    static std::string GetString(const std::string& key, const std::string& fallback);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
};

}  // namespace platform
