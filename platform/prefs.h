#pragma once
// The preference store: typed 32-bit int, 32-bit float and text values by key, kept in an
// SQLite file. Every write is committed at once (WAL, full sync), so a value the game wrote is
// never lost to a killed process. Reads come from memory.
//
// Scripts use the static PlayerPrefs facade; the front end or a test opens a PrefStore and
// makes it current. With no store open, PlayerPrefs works in memory only.

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace platform {

class PrefStore {
public:
    // Opens (creating if needed) the store at `path`. A file that fails SQLite's quick check
    // is moved aside with its -wal and -shm files, the store starts empty, and one log line
    // names both paths. Returns nullptr and fills `error` when the store cannot be used: in
    // particular when another running game holds it ("already in use by another game").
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

    const std::string& path() const;
    // Where a corrupt file was moved at open, empty when it was sound.
    const std::string& movedAsidePath() const;

    struct Impl;

private:
    explicit PrefStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The user's data folder for the game: $XDG_DATA_HOME/bowlful, else ~/.local/share/bowlful.
std::string defaultPrefsPath();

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
