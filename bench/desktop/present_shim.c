// An LD_PRELOAD library that counts a game's frames where they reach the screen: calls of
// SDL_RenderPresent and SDL_GL_SwapWindow (a swap made inside a present counts once). It writes
// to $PRESENT_SHIM_LOG, one "key value" per line:
//   first_present_ms  from $PRESENT_SHIM_T0 (CLOCK_REALTIME in ns, taken just before exec; else
//                     the process's start time from /proc, to 10 ms) to the first present
//   window_frames     presents from 1 s to 8 s after the first one (the measuring window)
//   window_cpu_ms     process CPU time (every thread) over those frames
//   cpu_per_frame_ms  their ratio
// The window's bounds are $PRESENT_SHIM_FROM and $PRESENT_SHIM_TO in seconds (1 and 8).
// Build: cc -O2 -shared -fPIC -o present_shim.so present_shim.c -ldl

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*PresentFn)(void*);

static double g_from = 1.0, g_to = 8.0;
static double g_t0Real = -1;      // seconds, CLOCK_REALTIME, the launch
static double g_firstMono = -1;   // seconds, CLOCK_MONOTONIC, the first present
static long g_frames = 0;         // presents so far
static long g_framesAtFrom = -1;
static double g_cpuAtFrom = 0;
static int g_done = 0;
static __thread int t_inPresent = 0;

static double Now(clockid_t clock) {
    struct timespec ts;
    clock_gettime(clock, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

static void Say(const char* line) {
    const char* path = getenv("PRESENT_SHIM_LOG");
    if (!path || !*path) return;
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t ignored = write(fd, line, strlen(line));
    (void)ignored;
    close(fd);
}

// The process's start from /proc/self/stat (field 22, clock ticks since boot) on the realtime
// clock.
static double ProcessStartReal(void) {
    char buf[4096];
    int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Now(CLOCK_REALTIME);
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return Now(CLOCK_REALTIME);
    buf[n] = 0;
    char* p = strrchr(buf, ')');
    if (!p) return Now(CLOCK_REALTIME);
    p += 2;  // field 3
    for (int field = 3; field < 22 && p; ++field) {
        p = strchr(p, ' ');
        if (p) ++p;
    }
    if (!p) return Now(CLOCK_REALTIME);
    double started = strtod(p, NULL) / (double)sysconf(_SC_CLK_TCK);
    return Now(CLOCK_REALTIME) - (Now(CLOCK_BOOTTIME) - started);
}

__attribute__((constructor)) static void Start(void) {
    const char* t0 = getenv("PRESENT_SHIM_T0");
    g_t0Real = t0 && *t0 ? strtod(t0, NULL) * 1e-9 : ProcessStartReal();
    const char* from = getenv("PRESENT_SHIM_FROM");
    const char* to = getenv("PRESENT_SHIM_TO");
    if (from && *from) g_from = strtod(from, NULL);
    if (to && *to) g_to = strtod(to, NULL);
}

static void Counted(void) {
    double mono = Now(CLOCK_MONOTONIC);
    char line[256];
    ++g_frames;
    if (g_firstMono < 0) {
        g_firstMono = mono;
        snprintf(line, sizeof line, "first_present_ms %.1f\n",
                 (Now(CLOCK_REALTIME) - g_t0Real) * 1000.0);
        Say(line);
    }
    double since = mono - g_firstMono;
    if (g_framesAtFrom < 0 && since >= g_from) {
        g_framesAtFrom = g_frames;
        g_cpuAtFrom = Now(CLOCK_PROCESS_CPUTIME_ID);
    } else if (!g_done && g_framesAtFrom >= 0 && since >= g_to) {
        g_done = 1;
        long frames = g_frames - g_framesAtFrom;
        double cpu = (Now(CLOCK_PROCESS_CPUTIME_ID) - g_cpuAtFrom) * 1000.0;
        snprintf(line, sizeof line,
                 "window_frames %ld\nwindow_cpu_ms %.1f\ncpu_per_frame_ms %.3f\n", frames, cpu,
                 frames > 0 ? cpu / (double)frames : 0.0);
        Say(line);
    }
}

void SDL_RenderPresent(void* renderer) {
    static PresentFn real;
    if (!real) real = (PresentFn)dlsym(RTLD_NEXT, "SDL_RenderPresent");
    int outer = !t_inPresent;
    t_inPresent = 1;
    real(renderer);
    t_inPresent = 0;
    if (outer) Counted();
}

void SDL_GL_SwapWindow(void* window) {
    static PresentFn real;
    if (!real) real = (PresentFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    int outer = !t_inPresent;
    t_inPresent = 1;
    real(window);
    t_inPresent = 0;
    if (outer) Counted();
}
