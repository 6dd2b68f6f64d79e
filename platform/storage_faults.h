#pragma once
// A stand-in for a failing disk under the preference store, for tests and the runner: a thin
// SQLite VFS over the default one that passes everything through until it is told to fail
// writes (as a full disk does) or to kill the process at a chosen write (as a crash does).
// It counts writes and syncs of the database and its journals; of the write-ahead log's shared
// index it fails only the setting up, while writes fail. Stores opened after install() go
// through it; nothing else changes. It can also cut the power: what was not synced is lost.

namespace platform::storage_faults {

// Makes the shim SQLite's default VFS; safe to call again.
void install();

// From now on every write fails with SQLite's "database or disk is full", and setting up a
// write-ahead log's index with its "disk I/O error", until called with false.
void failWrites(bool on);

// Writes and syncs seen so far (from install on); a dry run of an action tells how many it makes.
long long writes();

// The n-th write or sync from now on (1 = the next one) kills the process with SIGKILL
// before it reaches the disk; 0 turns it off.
void killAtWrite(long long n);

// A power cut. From watchForPowerCut() on, the shim keeps what each write or truncation of a
// file overwrites until that file is next synced. cutPower() then puts every file back as it
// was at its last sync, as a disk that loses its unwritten cache does (a removal is taken as
// done), and from then on every write, truncation, sync and removal reaches nothing, as the
// game on a machine that is off goes on for a moment in vain; restorePower() starts the
// machine again, and stores opened then read what the disk kept.
void watchForPowerCut();
void cutPower();
// The power goes at the n-th write or sync from now on (1 = the next one), before it reaches
// the disk; 0 turns it off.
void cutPowerAtWrite(long long n);
bool powerIsCut();
void restorePower();

}  // namespace platform::storage_faults
