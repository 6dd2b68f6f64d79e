#pragma once
// The player's save as a file to carry: export it, import it, or start afresh. Works on the
// preference store's SQLite file; an import or a reset first keeps the save it replaces as a
// backup beside it, and nothing is replaced unless every entry of the new file passes.
//
// A file to import is only read, and only as a save is: one plain table "prefs" with the
// columns key, type and value, read within bounds of size, entries and time. It is opened once;
// every check is of that open file, and what is read is a private copy made from it, so no
// rename between them can change what is imported. Files being
// written are made beside where they go, as "<name>.bowlful-<process id>.partial", and renamed
// into place once whole; one left by a run that was killed is removed by the next run that
// works in that folder.

#include <functional>
#include <string>

#include "platform/prefs.h"

namespace platform {

// Says why the game cannot take one entry of a save (a known key holding the wrong type),
// or returns empty when it can. Keys the game does not know pass the store's own checks only:
// a newer game's save still imports, and the old game reads what it knows.
using SaveEntryCheck = std::function<std::string(const std::string& key, const PrefStore::Value& value)>;

// What an import or a reset did, for the player.
struct SaveChange {
    std::string backupPath;  // the save as it was before; empty when there was nothing to keep
    int entries = 0;         // entries the store holds now
};

// What an export does when a file of that name exists already.
enum class ExistingFile { Keep, Replace };

// Copies the save at `storePath` into `file`, one self-contained SQLite file (it may run while
// a game plays on the store). The copy is checked as an import would check it before it takes
// the name `file`. Refused, with nothing written, when `file` is the save or one of its journal
// files by any name, is not a regular file (a folder, a device, a pipe, a symbolic link), or
// exists and `existing` is Keep. False with `error` filled otherwise.
bool exportSave(const std::string& storePath, const std::string& file, const SaveEntryCheck& check,
                ExistingFile existing, std::string& error);

// Replaces the save at `storePath` with the one in `file`: refused, with the store untouched
// and no backup made, when the file is not a sound save (see above), has an entry that the
// store cannot read or `check` refuses, or when a running game holds the store.
bool importSave(const std::string& storePath, const std::string& file, const SaveEntryCheck& check,
                SaveChange& done, std::string& error);

// Merges what the save in `file` holds into the save at `storePath`: the file goes through every
// check of an import, and the save is kept in a backup as by an import; then `merge` gets the
// store (held against every other game) and the checked file opened as a store, and writes what
// the two make together in one commit. False, with `error`, leaves the save as it was: a file
// refused, a merge refused (`merge` returns false), or a commit that failed.
using SaveMerge = std::function<bool(PrefStore& into, const PrefStore& incoming, std::string& error)>;
bool mergeSave(const std::string& storePath, const std::string& file, const SaveEntryCheck& check,
               const SaveMerge& merge, SaveChange& done, std::string& error);

// Empties the save at `storePath` (refused while a game holds it), after the same backup.
bool resetSave(const std::string& storePath, SaveChange& done, std::string& error);

}  // namespace platform
