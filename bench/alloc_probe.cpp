// Loaded into a program with LD_PRELOAD, it keeps, for each live heap block and each anonymous
// mapping made with mmap, its size and who asked for it, so the anonymous memory of a process
// can be split between the libraries that hold it (our code and libraries against the software
// GL's). "Who" is the caller of malloc, operator new or mmap; where that is the C or C++ runtime
// (strdup, std::string's out-of-line members) or Xlib/xcb working for someone, the first caller
// up the stack outside them. The allocator's own blocks and thread stacks are not seen.
//
// alloc_probe_dump() (present_probe calls it at its PROBE_FROM present) writes to the file named
// by ALLOC_PROBE_OUT one line per calling place: "heap|mmap bytes blocks object offset", bytes as
// the allocator hands them out (usable size plus its 8-byte header). For measuring only: every
// allocation takes a lock and the bookkeeping costs a hundred MiB of address space.
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
using MallocFn = void* (*)(size_t);
using FreeFn = void (*)(void*);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using MemalignFn = void* (*)(size_t, size_t);
using PosixMemalignFn = int (*)(void**, size_t, size_t);
using MmapFn = void* (*)(void*, size_t, int, int, int, off_t);
using MunmapFn = int (*)(void*, size_t);

MallocFn realMalloc;
FreeFn realFree;
CallocFn realCalloc;
ReallocFn realRealloc;
MemalignFn realMemalign;
PosixMemalignFn realPosixMemalign;
MmapFn realMmap;
MunmapFn realMunmap;

// What dlsym allocates while the real functions are being looked up.
alignas(16) char bootstrap[1 << 16];
size_t bootstrapUsed = 0;
bool InBootstrap(const void* p) { return p >= bootstrap && p < bootstrap + sizeof bootstrap; }
void* BootstrapAlloc(size_t n) {
    n = (n + 15) & ~size_t{15};
    if (bootstrapUsed + n > sizeof bootstrap) return nullptr;
    void* p = bootstrap + bootstrapUsed;
    bootstrapUsed += n;
    return p;
}

thread_local bool inside = false;  // the probe's own allocations are not counted
struct Inside {
    bool was = inside;
    Inside() { inside = true; }
    ~Inside() { inside = was; }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
};

void Resolve() {
    static bool resolving = false;
    if (realMalloc || resolving) return;
    resolving = true;
    realMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    realFree = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
    realCalloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
    realRealloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
    realMemalign = reinterpret_cast<MemalignFn>(dlsym(RTLD_NEXT, "memalign"));
    realPosixMemalign = reinterpret_cast<PosixMemalignFn>(dlsym(RTLD_NEXT, "posix_memalign"));
    realMmap = reinterpret_cast<MmapFn>(dlsym(RTLD_NEXT, "mmap"));
    realMunmap = reinterpret_cast<MunmapFn>(dlsym(RTLD_NEXT, "munmap"));
    resolving = false;
}

// The libraries an allocation passes through on its way from whoever wants the memory.
struct Range {
    uintptr_t from, to;
};
Range passThrough[16];
int passThroughCount = 0;
bool rangesKnown = false;
int NoteRange(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    static const char* const kThrough[] = {"libc.so", "libstdc++", "libgcc_s", "libm.so", "libX11.so", "libxcb.so",
                                           "alloc_probe"};
    bool through = false;
    for (const char* t : kThrough) through = through || (name && std::strstr(name, t));
    if (!through || passThroughCount == 16) return 0;
    uintptr_t lo = UINTPTR_MAX, hi = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        lo = std::min<uintptr_t>(lo, info->dlpi_addr + ph.p_vaddr);
        hi = std::max<uintptr_t>(hi, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
    }
    if (lo < hi) passThrough[passThroughCount++] = {lo, hi};
    return 0;
}
bool PassesThrough(uintptr_t a) {
    for (int i = 0; i < passThroughCount; ++i)
        if (a >= passThrough[i].from && a < passThrough[i].to) return true;
    return false;
}
uintptr_t Owner(void* returnAddress) {
    auto a = reinterpret_cast<uintptr_t>(returnAddress);
    if (!rangesKnown) {
        rangesKnown = true;
        dl_iterate_phdr(NoteRange, nullptr);
    }
    if (!PassesThrough(a)) return a;
    void* frames[24];
    int n = backtrace(frames, 24);
    for (int i = 1; i < n; ++i)
        if (!PassesThrough(reinterpret_cast<uintptr_t>(frames[i]))) return reinterpret_cast<uintptr_t>(frames[i]);
    return a;
}

// Live blocks and mappings: open addressing with linear probing, deletion by shifting back.
struct Entry {
    uintptr_t key;  // 0: empty
    uint64_t bytes;
    uintptr_t owner;  // low bit set: an mmap
};
constexpr size_t kSlots = size_t{1} << 22;
Entry* table = nullptr;
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
size_t Slot(uintptr_t key) { return (key >> 4) * 0x9E3779B97F4A7C15ULL >> (64 - 22); }

void Insert(uintptr_t key, uint64_t bytes, uintptr_t owner) {
    if (!table) {
        void* t = realMmap(nullptr, kSlots * sizeof(Entry), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (t == MAP_FAILED) return;
        table = static_cast<Entry*>(t);
    }
    for (size_t i = Slot(key);; i = (i + 1) & (kSlots - 1)) {
        if (table[i].key == 0 || table[i].key == key) {
            table[i] = {key, bytes, owner};
            return;
        }
    }
}
bool Remove(uintptr_t key, Entry* removed) {
    if (!table || key == 0) return false;
    size_t i = Slot(key);
    for (; table[i].key != key; i = (i + 1) & (kSlots - 1))
        if (table[i].key == 0) return false;
    if (removed) *removed = table[i];
    for (size_t j = (i + 1) & (kSlots - 1); table[j].key != 0; j = (j + 1) & (kSlots - 1)) {
        size_t home = Slot(table[j].key);
        // table[j] may move into the hole at i when its home is not within (i, j].
        bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!between) {
            table[i] = table[j];
            i = j;
        }
    }
    table[i].key = 0;
    return true;
}

void Noted(void* p, void* returnAddress) {
    if (!p || inside) return;
    Inside guard;
    uintptr_t owner = Owner(returnAddress);
    pthread_mutex_lock(&lock);
    Insert(reinterpret_cast<uintptr_t>(p), malloc_usable_size(p) + 8, owner & ~uintptr_t{1});
    pthread_mutex_unlock(&lock);
}
void Forgotten(void* p) {
    if (!p || inside) return;
    Inside guard;
    pthread_mutex_lock(&lock);
    Remove(reinterpret_cast<uintptr_t>(p), nullptr);
    pthread_mutex_unlock(&lock);
}

void* Allocate(size_t n, void* returnAddress) {
    Resolve();
    if (!realMalloc) return BootstrapAlloc(n);
    void* p = realMalloc(n);
    Noted(p, returnAddress);
    return p;
}
void* AllocateAligned(size_t align, size_t n, void* returnAddress) {
    Resolve();
    void* p = realMemalign(align, n);
    Noted(p, returnAddress);
    return p;
}
void Release(void* p) {
    if (!p || InBootstrap(p)) return;
    Forgotten(p);
    realFree(p);
}
}  // namespace

// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
void* malloc(size_t n) { return Allocate(n, __builtin_return_address(0)); }
void free(void* p) { Release(p); }
void* calloc(size_t count, size_t size) {
    Resolve();
    if (!realCalloc) {
        void* p = BootstrapAlloc(count * size);
        if (p) std::memset(p, 0, count * size);
        return p;
    }
    void* p = realCalloc(count, size);
    Noted(p, __builtin_return_address(0));
    return p;
}
void* realloc(void* p, size_t n) {
    Resolve();
    if (InBootstrap(p)) {
        void* q = Allocate(n, __builtin_return_address(0));
        if (q) std::memcpy(q, p, std::min<size_t>(n, bootstrap + sizeof bootstrap - static_cast<char*>(p)));
        return q;
    }
    Forgotten(p);
    void* q = realRealloc(p, n);
    Noted(q ? q : (n ? p : nullptr), __builtin_return_address(0));
    return q;
}
void* memalign(size_t align, size_t n) { return AllocateAligned(align, n, __builtin_return_address(0)); }
void* aligned_alloc(size_t align, size_t n) { return AllocateAligned(align, n, __builtin_return_address(0)); }
void* valloc(size_t n) { return AllocateAligned(4096, n, __builtin_return_address(0)); }
int posix_memalign(void** out, size_t align, size_t n) {
    Resolve();
    int r = realPosixMemalign(out, align, n);
    if (r == 0) Noted(*out, __builtin_return_address(0));
    return r;
}

void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
    Resolve();
    void* p = realMmap(addr, length, prot, flags, fd, offset);
    if (p != MAP_FAILED && (flags & MAP_ANONYMOUS) && !inside) {
        Inside guard;
        uintptr_t owner = Owner(__builtin_return_address(0));
        pthread_mutex_lock(&lock);
        Insert(reinterpret_cast<uintptr_t>(p), length, owner | 1);
        pthread_mutex_unlock(&lock);
    }
    return p;
}
int munmap(void* addr, size_t length) {
    Resolve();
    if (!inside) {
        Inside guard;
        pthread_mutex_lock(&lock);
        Entry e{};
        // A mapping given back from its start: what is left of it stays noted.
        if (Remove(reinterpret_cast<uintptr_t>(addr), &e) && (e.owner & 1) && length < e.bytes)
            Insert(e.key + length, e.bytes - length, e.owner);
        pthread_mutex_unlock(&lock);
    }
    return realMunmap(addr, length);
}

__attribute__((visibility("default"))) void alloc_probe_dump() {
    const char* to = std::getenv("ALLOC_PROBE_OUT");
    if (!to || !*to || !table) return;
    Inside guard;
    pthread_mutex_lock(&lock);
    // The live entries by owner, summed: sorted in a scratch mapping of their own.
    size_t n = 0;
    for (size_t i = 0; i < kSlots; ++i) n += table[i].key != 0;
    void* m = realMmap(nullptr, (n + 1) * sizeof(Entry), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m != MAP_FAILED) {
        auto* live = static_cast<Entry*>(m);
        size_t k = 0;
        for (size_t i = 0; i < kSlots; ++i)
            if (table[i].key != 0) live[k++] = table[i];
        pthread_mutex_unlock(&lock);
        std::sort(live, live + k, [](const Entry& a, const Entry& b) { return a.owner < b.owner; });
        if (FILE* out = std::fopen(to, "w")) {
            for (size_t i = 0; i < k;) {
                uint64_t bytes = 0, blocks = 0;
                size_t j = i;
                for (; j < k && live[j].owner == live[i].owner; ++j, ++blocks) bytes += live[j].bytes;
                uintptr_t at = live[i].owner & ~uintptr_t{1};
                Dl_info info{};
                const char* object = "?";
                uintptr_t offset = at;
                if (dladdr(reinterpret_cast<void*>(at), &info) && info.dli_fname) {
                    object = info.dli_fname;
                    offset = at - reinterpret_cast<uintptr_t>(info.dli_fbase);
                }
                std::fprintf(out, "%s %llu %llu %s 0x%llx\n", (live[i].owner & 1) ? "mmap" : "heap",
                             static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(blocks),
                             *object ? object : "?", static_cast<unsigned long long>(offset));
                i = j;
            }
            std::fclose(out);
        }
        realMunmap(m, (n + 1) * sizeof(Entry));
    } else {
        pthread_mutex_unlock(&lock);
    }
}
}

void* operator new(size_t n) {
    void* p = Allocate(n, __builtin_return_address(0));
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n) {
    void* p = Allocate(n, __builtin_return_address(0));
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n, __builtin_return_address(0)); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n, __builtin_return_address(0)); }
void* operator new(size_t n, std::align_val_t a) {
    void* p = AllocateAligned(static_cast<size_t>(a), n, __builtin_return_address(0));
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n, std::align_val_t a) {
    void* p = AllocateAligned(static_cast<size_t>(a), n, __builtin_return_address(0));
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Release(p); }
// NOLINTEND(readability-identifier-naming)
