#pragma once
// The store's keys and the replicated value (core/ReplicatedSave.h) kept in step, so a save can
// be merged with another copy of the player's progress with nothing lost.
//
// The keys stay what every reader of the game reads; the value rides along under "replica" and
// is changed, in the same commit, by what each set of writes means: coins earned or spent, a
// reward paid once, a level, a best, an item, a day won, a choice. A save with no value yet (one
// of an older game) is read as this device's history, nothing lost. After a merge every key is
// written from the merged value.

#include <optional>
#include <string>

#include "core/ReplicatedSave.h"
#include "platform/prefs.h"

namespace bowlful {

// This device's name for the save at `savePath`, kept in a file beside it (never inside, so an
// exported or copied save never makes two devices count as one), made at random when missing or
// unreadable. Empty only when the file can be neither read nor made (then nothing is counted
// per device and the value is not kept).
replica::Device deviceFor(const std::string& savePath);
// The save at `savePath` was replaced by another: the device takes a new name with the next
// open, so what it counted under the old one never goes backwards.
void forgetDevice(const std::string& savePath);

// The value the store holds under "replica"; nothing when it holds none, or a damaged one (then
// `problem` says why).
std::optional<replica::Save> heldValue(const platform::PrefStore& store, std::string& problem);
// The keys of an older save as one device's history, named oldSaveDevice(store); its pending
// reward is `pendingDevice`'s to pay.
replica::Save fromKeys(const platform::PrefStore& store, const replica::Device& pendingDevice);
// Every key the value decides written from it, with the value itself (inside the caller's group).
void writeKeys(platform::PrefStore& store, const replica::Save& s, const replica::Device& device);

// Keeps the value of a save opened to play in step with every commit. Nothing for a store in
// memory only.
void keepReplica(platform::PrefStore& store);

// The name the history of a save with no value goes by: "old-" and a hash of its progress (the
// device's own settings left out), so the same old save, read on two devices or merged twice, is
// one history every time.
replica::Device oldSaveDevice(const platform::PrefStore& store);

// Merges the save in `incoming` into `into` (one commit); false, with nothing written, when the
// incoming value cannot be read or the merged one is out of bounds. `gained` says what came in.
bool mergeSaves(platform::PrefStore& into, const platform::PrefStore& incoming, replica::Gained& gained,
                std::string& error);
// mergeSaves into the store the game plays on: the keeping of the value is off while the merge
// writes, then starts again from the merged value, and the wallet shows the merged coins.
bool mergeIntoPlaying(platform::PrefStore& store, const platform::PrefStore& incoming, replica::Gained& gained,
                      std::string& error);
// The same with a value (the sync server's answer), the wallet's coins in memory refreshed.
bool mergeValue(platform::PrefStore& into, const replica::Save& theirs, replica::Gained& gained, std::string& error);
// "+3 levels, +420 coins, +2 skins, +5 days" ("nothing new" when all are 0).
std::string gainedText(const replica::Gained& g);

}  // namespace bowlful
