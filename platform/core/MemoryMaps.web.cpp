// The web build's mmap and munmap, in place of the C library's: emscripten's munmap refuses to
// unmap part of a mapping, and returns from that refusal still holding the lock of its list of
// mappings, so the next mmap of any thread waits for it forever once a second thread runs (the
// fetch worker always does). SQLite's WAL index does just that: it maps two of its 32 KiB
// regions at a time (a page here is 64 KiB) and unmaps each mapping with the length of one. So
// the lengths are kept here, and a munmap of the start of a mapping unmaps the whole of it, as
// SQLite means; only lengths that match reach the C library.
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

extern "C" {
long __syscall_mmap2(long addr, long len, long prot, long flags, long fd, long off);
long __syscall_munmap(long addr, long length);
}

namespace {

std::mutex& MapsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<std::uintptr_t, std::size_t>& Maps() {
    static std::map<std::uintptr_t, std::size_t> maps;
    return maps;
}

constexpr long kMmapUnit = 4096;  // mmap2 counts its offset in these

}  // namespace

extern "C" void* mmap(void* start, std::size_t length, int prot, int flags, int fd, off_t offset) {
    if (offset % kMmapUnit != 0 || length >= static_cast<std::size_t>(PTRDIFF_MAX)) {
        errno = offset % kMmapUnit != 0 ? EINVAL : ENOMEM;
        return MAP_FAILED;
    }
    long at = __syscall_mmap2(reinterpret_cast<long>(start), static_cast<long>(length), prot, flags, fd,
                              static_cast<long>(offset / kMmapUnit));
    if (at < 0 && at > -4096) {
        errno = static_cast<int>(-at);
        return MAP_FAILED;
    }
    std::lock_guard lock(MapsMutex());
    Maps()[static_cast<std::uintptr_t>(at)] = length;
    return reinterpret_cast<void*>(at);
}

extern "C" int munmap(void* start, std::size_t length) {
    std::size_t whole = 0;
    {
        std::lock_guard lock(MapsMutex());
        auto found = Maps().find(reinterpret_cast<std::uintptr_t>(start));
        if (found != Maps().end()) whole = found->second;
    }
    // Not a mapping's start, or longer than it: refused here, before the C library's lock.
    if (whole == 0 || length == 0 || length > whole) {
        errno = EINVAL;
        return -1;
    }
    long done = __syscall_munmap(reinterpret_cast<long>(start), static_cast<long>(whole));
    if (done < 0) {
        errno = static_cast<int>(-done);
        return -1;
    }
    std::lock_guard lock(MapsMutex());
    Maps().erase(reinterpret_cast<std::uintptr_t>(start));
    return 0;
}
