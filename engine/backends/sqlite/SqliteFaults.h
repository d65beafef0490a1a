// For tests and fault drills: while a SqliteFaults lives, every SQLite file opened from then on
// goes through a thin layer over the system's that passes each call on, except the faults it is
// told to make. A connection opened before it keeps the system's layer. One at a time.
#pragma once

#include "engine/backends/sqlite/SqliteFile.h"

namespace engine {

class SqliteFaults {
public:
    SqliteFaults();   // becomes SQLite's default layer
    ~SqliteFaults();  // the system's layer is the default again
    SqliteFaults(const SqliteFaults&) = delete;
    SqliteFaults& operator=(const SqliteFaults&) = delete;

    // DiskFull: every write fails as on a full disk, and so does growing a WAL's index (-shm),
    // which a connection needs before its first read of a WAL file. None: no fault.
    void FailWrites(SqliteFailure kind);
};

}  // namespace engine
