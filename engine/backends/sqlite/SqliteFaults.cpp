/*
 * Puts a forwarding VFS in front of SQLite's default one so that a full disk can be simulated
 * without filling one. The constructor registers the layer, after which Open wraps each new file
 * and SQLite reaches the system's file through kMethods. Those methods forward to the wrapped
 * object, while Write and ShmMap first ask DiskFull. The fault switch and both VFS records are
 * shared by the whole process, so FailWrites acts on files already open through the layer as well
 * as on later ones.
 */
#include "engine/backends/sqlite/SqliteFaults.h"

#include <atomic>
#include <cassert>
#include <cerrno>

#include <sqlite3.h>

namespace engine {
namespace {

// Atomic because SQLite may write on one thread while another switches the fault.
std::atomic<SqliteFailure> gWriteFault{SqliteFailure::None};
sqlite3_vfs* gSystem = nullptr;
sqlite3_vfs gLayer{};

// A file of the layer: our header, then the system's own file object.
struct LayerFile {
    // Must stay first: SQLite sees only a sqlite3_file*, which Real casts back to LayerFile*.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<LayerFile*>(file)->real; }

// Only DiskFull triggers a fault here; another kind passes through like None. Setting errno
// matters for ShmMap, whose I/O error code alone does not say that the disk is full.
bool DiskFull() {
    if (gWriteFault.load() != SqliteFailure::DiskFull) {
        return false;
    }
    errno = ENOSPC;  // what the system's layer reports as the last error
    return true;
}

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    return DiskFull() ? SQLITE_FULL : Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// Fails only when asked to extend the index; mapping a region without extending it still goes
// through.
int ShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
    return extend && DiskFull() ? SQLITE_IOERR_SHMSIZE : Real(f)->pMethods->xShmMap(Real(f), page, pageSize, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return Real(f)->pMethods->xUnfetch(Real(f), offset, page); }

const sqlite3_io_methods kMethods = {
    3,        Close,     Read,        Write,         Truncate,   Sync,     FileSize,   Lock,     Unlock,
    CheckReservedLock,   FileControl, SectorSize,    DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier,
    ShmUnmap, Fetch,     Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* layer = reinterpret_cast<LayerFile*>(file);
    // The system's object sits right behind the header in the one block SQLite allocates, which is
    // why the constructor adds both sizes in szOsFile.
    layer->real = reinterpret_cast<sqlite3_file*>(layer + 1);
    // Null methods tell SQLite there is nothing to close if the system's open fails early.
    layer->base.pMethods = nullptr;
    int rc = gSystem->xOpen(gSystem, name, layer->real, flags, outFlags);
    if (layer->real->pMethods != nullptr) {
        layer->base.pMethods = &kMethods;  // the system's file needs closing even after a failed open
    }
    return rc;
}

}  // namespace

SqliteFaults::SqliteFaults() {
    assert(gSystem == nullptr && "one SqliteFaults at a time");
    gSystem = sqlite3_vfs_find(nullptr);
    // Copying keeps the system's own deletes, path handling and last-error call; only the name,
    // file size and open differ.
    gLayer = *gSystem;
    gLayer.zName = "flonkit-faults";
    gLayer.szOsFile = static_cast<int>(sizeof(LayerFile)) + gSystem->szOsFile;
    gLayer.xOpen = Open;
    sqlite3_vfs_register(&gLayer, 1);
}

SqliteFaults::~SqliteFaults() {
    // The fault is cleared first, and gSystem last, since Open needs it while the layer is
    // registered.
    gWriteFault = SqliteFailure::None;
    sqlite3_vfs_unregister(&gLayer);
    sqlite3_vfs_register(gSystem, 1);
    gSystem = nullptr;
}

void SqliteFaults::FailWrites(SqliteFailure kind) { gWriteFault = kind; }

}  // namespace engine
