// Loaded into a windowed program with LD_PRELOAD, it counts the frames the program presents and
// the CPU they cost, the same way for the game, bare_gl and a program we did not write (one that
// calls glXSwapBuffers itself, such as Mesa's gears demo). It sees SDL_GL_SwapWindow and
// glXSwapBuffers; the draw calls only of a program linked to libGL (glCallList, glDrawArrays,
// glDrawElements: SDL programs reach GL through pointers it cannot see).
//
// Set by the environment (all optional):
//   PROBE_OUT=FILE         where the figures go at exit (default: stderr)
//   PROBE_LAUNCH_NS=N      CLOCK_REALTIME in ns when the program was launched (date +%s%N just
//                          before); the first present counts from there, else from this library's load
//   PROBE_FROM=S           frames and CPU count from the first present S seconds after load
//   PROBE_SECONDS=S        exit(0) at the first present S seconds after load
//   PROBE_SMAPS=FILE       a copy of /proc/self/smaps taken at the PROBE_FROM present
//   PROBE_PACE=N           holds each present back until its turn at N frames a second (sleeping,
//                          as the game and bare_gl pace themselves), for a program that draws as
//                          fast as it can
// The figures, one line: "first_ms frames seconds cpu_seconds draw_calls" over the counted stretch.
#include <dlfcn.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
double Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}
double EnvSeconds(const char* name, double otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : otherwise;
}

struct Probe {
    double loaded = Now(CLOCK_MONOTONIC);
    double launchedAgo = 0;  // seconds from the launch to this library's load
    double from = EnvSeconds("PROBE_FROM", 0), until = EnvSeconds("PROBE_SECONDS", -1);
    double interval = EnvSeconds("PROBE_PACE", 0) > 0 ? 1 / EnvSeconds("PROBE_PACE", 0) : 0, due = 0;
    double firstMs = -1;
    bool counting = false;
    long long frames = 0, draws = 0;
    double wallFrom = 0, cpuFrom = 0, wallLast = 0, cpuLast = 0;

    Probe() {
        if (const char* ns = std::getenv("PROBE_LAUNCH_NS"); ns && *ns)
            launchedAgo = Now(CLOCK_REALTIME) - std::strtod(ns, nullptr) * 1e-9;
    }

    void CopySmaps() const {
        const char* to = std::getenv("PROBE_SMAPS");
        if (!to || !*to) return;
        FILE* in = std::fopen("/proc/self/smaps", "r");
        FILE* out = std::fopen(to, "w");
        char buf[1 << 14];
        for (size_t n; in && out && (n = std::fread(buf, 1, sizeof buf, in)) > 0;) std::fwrite(buf, 1, n, out);
        if (in) std::fclose(in);
        if (out) std::fclose(out);
        // A heap profile of the same moment, when the allocation probe is loaded too.
        if (auto dump = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "alloc_probe_dump"))) dump();
    }

    // Before the present: sleeps until the frame is due, as a paced loop does after drawing.
    void Pace() {
        if (interval <= 0) return;
        const double now = Now(CLOCK_MONOTONIC);
        due = due == 0 ? now : due + interval;
        if (due > now) {
            const double wait = due - now;
            timespec t{static_cast<time_t>(wait), static_cast<long>((wait - static_cast<double>(static_cast<time_t>(wait))) * 1e9)};
            nanosleep(&t, nullptr);
        } else {
            due = now;  // late: the next one counts from here
        }
    }

    void Presented() {
        const double now = Now(CLOCK_MONOTONIC), since = now - loaded;
        if (firstMs < 0) firstMs = (since + launchedAgo) * 1000;
        if (!counting && since >= from) {
            CopySmaps();
            counting = true;
            wallFrom = Now(CLOCK_MONOTONIC);
            cpuFrom = CpuSeconds();
            frames = draws = 0;
        } else if (counting) {
            ++frames;
            wallLast = now;
            cpuLast = CpuSeconds();
        }
        if (until >= 0 && since >= until) std::exit(0);
    }

    ~Probe() {
        FILE* out = stderr;
        if (const char* to = std::getenv("PROBE_OUT"); to && *to) out = std::fopen(to, "w");
        if (!out) return;
        std::fprintf(out, "%.1f %lld %.3f %.3f %lld\n", firstMs, frames, frames ? wallLast - wallFrom : 0,
                     frames ? cpuLast - cpuFrom : 0, draws);
        if (out != stderr) std::fclose(out);
    }
};
Probe probe;

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

// The probe's own entry points take the names of the calls they stand in for.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
void SDL_GL_SwapWindow(void* window) {
    static auto next = Next<void (*)(void*)>("SDL_GL_SwapWindow");
    next(window);
    probe.Presented();
}
void glXSwapBuffers(void* display, unsigned long drawable) {
    static auto next = Next<void (*)(void*, unsigned long)>("glXSwapBuffers");
    probe.Pace();
    next(display, drawable);
    probe.Presented();
}
void glCallList(unsigned list) {
    static auto next = Next<void (*)(unsigned)>("glCallList");
    ++probe.draws;
    next(list);
}
void glDrawArrays(unsigned mode, int first, int count) {
    static auto next = Next<void (*)(unsigned, int, int)>("glDrawArrays");
    ++probe.draws;
    next(mode, first, count);
}
void glDrawElements(unsigned mode, int count, unsigned type, const void* indices) {
    static auto next = Next<void (*)(unsigned, int, unsigned, const void*)>("glDrawElements");
    ++probe.draws;
    next(mode, count, type, indices);
}
}
// NOLINTEND(readability-identifier-naming)
