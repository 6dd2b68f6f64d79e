#pragma once
// A stand-in for a failing disk under the preference store, for tests and the runner: a thin
// SQLite VFS over the default one that passes everything through until it is told to fail
// writes (as a full disk does) or to kill the process at a chosen write (as a crash does).
// It counts writes and syncs of the database and its journals; of the write-ahead log's shared
// index it fails only the setting up, while writes fail. Stores opened after install() go
// through it; nothing else changes.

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

}  // namespace platform::storage_faults
