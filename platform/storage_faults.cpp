#include "platform/storage_faults.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::storage_faults {

namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs{};
bool g_fail = false;
long long g_writes = 0;
long long g_killAt = 0;  // absolute count; 0 = never
long long g_cutAt = 0;   // the same

struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// For a power cut: each open file's path, and per path what the disk would still hold of it,
// its size and the bytes overwritten since its last sync (oldest first).
struct Unsynced {
    sqlite3_int64 size = 0;
    std::vector<std::pair<sqlite3_int64, std::string>> overwritten;
};
bool g_watch = false;
bool g_powerOff = false;
std::map<const sqlite3_file*, std::string> g_paths;
std::map<std::string, Unsynced> g_unsynced;

// Keeps the bytes [from, to) of the file as its last sync left them, before they change.
void keepBefore(sqlite3_file* f, sqlite3_int64 from, sqlite3_int64 to) {
    const auto path = g_paths.find(f);
    if (!g_watch || path == g_paths.end()) return;
    auto [entry, first] = g_unsynced.try_emplace(path->second);
    if (first) real(f)->pMethods->xFileSize(real(f), &entry->second.size);
    to = std::min(to, entry->second.size);  // past the synced end, the cut truncates anyway
    if (from >= to) return;
    std::string bytes(static_cast<size_t>(to - from), '\0');
    real(f)->pMethods->xRead(real(f), bytes.data(), static_cast<int>(bytes.size()), from);  // zeros past the end
    entry->second.overwritten.emplace_back(from, std::move(bytes));
}

// One write or sync is about to happen: the moment a crash, a power cut or a full disk strikes.
// Lost: it reaches nothing, and the caller is told it went well.
enum class Strike { Pass, Fail, Lost };
Strike strike() {
    if (g_powerOff) return Strike::Lost;
    ++g_writes;
    if (g_killAt && g_writes >= g_killAt) ::kill(::getpid(), SIGKILL);
    if (g_cutAt && g_writes >= g_cutAt) {
        g_cutAt = 0;
        cutPower();
        return Strike::Lost;
    }
    return g_fail ? Strike::Fail : Strike::Pass;
}
// What a write, truncation or sync that did not pass answers.
int answer(Strike s, int failure) { return s == Strike::Fail ? failure : SQLITE_OK; }

int xClose(sqlite3_file* f) {
    g_paths.erase(f);
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), p, n, at); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    if (const Strike s = strike(); s != Strike::Pass) return answer(s, SQLITE_FULL);
    keepBefore(f, at, at + n);
    return real(f)->pMethods->xWrite(real(f), p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (const Strike s = strike(); s != Strike::Pass) return answer(s, SQLITE_IOERR_TRUNCATE);
    sqlite3_int64 now = 0;
    real(f)->pMethods->xFileSize(real(f), &now);
    keepBefore(f, size, now);
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (const Strike s = strike(); s != Strike::Pass) return answer(s, SQLITE_IOERR_FSYNC);
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    if (rc == SQLITE_OK)
        if (const auto path = g_paths.find(f); path != g_paths.end()) g_unsynced.erase(path->second);
    return rc;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
// Setting up (or growing) the write-ahead log's shared index takes room on the disk too; a full
// one refuses it as the unix VFS reports it, a "disk I/O error". A region already mapped is
// not asked for again, so a store opened before the disk filled goes on reading.
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (extend && g_fail) return SQLITE_IOERR_SHMSIZE;
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return real(f)->pMethods->xFetch(real(f), at, n, out); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

// Version 3 methods: every call the unix VFS offers, the shared memory of WAL included.
const sqlite3_io_methods kMethods = {3,           xClose,      xRead,      xWrite,     xTruncate,
                                     xSync,       xFileSize,   xLock,      xUnlock,    xCheckReservedLock,
                                     xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                     xShmBarrier, xShmUnmap,   xFetch,     xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    std::memset(file->real, 0, static_cast<size_t>(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // SQLite closes what xOpen left with methods, even after a failure: mirror the real file.
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    if (rc == SQLITE_OK && name) g_paths[f] = name;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int sync) {
    if (g_powerOff) return SQLITE_OK;
    g_unsynced.erase(name);
    return g_real->xDelete(g_real, name, sync);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

void install() {
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "bowlful-faults";
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 1);
}

void failWrites(bool on) { g_fail = on; }
long long writes() { return g_writes; }
void killAtWrite(long long n) { g_killAt = n > 0 ? g_writes + n : 0; }

void watchForPowerCut() { g_watch = true; }

void cutPower() {
    for (const auto& [path, kept] : g_unsynced) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) continue;
        bool ok = ::ftruncate(fd, kept.size) == 0;
        for (auto it = kept.overwritten.rbegin(); ok && it != kept.overwritten.rend(); ++it)
            ok = ::pwrite(fd, it->second.data(), it->second.size(), it->first) == static_cast<ssize_t>(it->second.size());
        ::close(fd);
    }
    g_unsynced.clear();
    g_powerOff = true;
}

void cutPowerAtWrite(long long n) { g_cutAt = n > 0 ? g_writes + n : 0; }
bool powerIsCut() { return g_powerOff; }
void restorePower() { g_powerOff = false; }

}  // namespace platform::storage_faults
