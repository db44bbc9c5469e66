/* Preloaded into the game by the end-to-end harness. Shortens long rest()
 * waits, and logs the files the process opens and the sounds it starts, so
 * tests can watch the game from outside. Configured by environment:
 *   E2E_REST_SCALE  factor for rest() calls longer than 50 ms
 *   E2E_LOG_DIR     the session's private folder: never logged itself
 *   E2E_OPEN_LOG    file receiving one line per open attempt: "path\n"
 *   E2E_SOUND_LOG   file receiving "S\tfile\tvol\tpan\tfreq\tloop\n" (play_sample),
 *                   "M\tfile\tloop\n" (play_midi) and "X\n" (stop_midi)
 * and, to make the disk a slow one (in every program started with the shim,
 * the tools a launcher runs too):
 *   E2E_FSYNC_DELAY_MS   each fsync waits this long before it flushes
 *   E2E_CREATE_DELAY_MS  each open that may make a file waits this long before
 *                        it and again after it
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void *next(const char *name) { return dlsym(RTLD_NEXT, name); }

static int (*real_open_fn)(const char *, int, ...);

static int raw_open(const char *path, int flags, mode_t mode) {
    if (!real_open_fn) real_open_fn = (int (*)(const char *, int, ...))next("open");
    return real_open_fn(path, flags, mode);
}

/* One write per line, O_APPEND: lines from threads and processes stay whole. */
static void append_line(const char *var, const char *line) {
    const char *log = getenv(var);
    if (!log || !*log) return;
    int fd = raw_open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t ignored = write(fd, line, strlen(line));
    (void)ignored;
    close(fd);
}

static void log_open(const char *path) {
    if (!path) return;
    const char *own = getenv("E2E_LOG_DIR");
    if (own && *own && strncmp(path, own, strlen(own)) == 0) return;
    char line[4200];
    snprintf(line, sizeof line, "%s\n", path);
    append_line("E2E_OPEN_LOG", line);
}

/* Waits the milliseconds the variable names, if any. */
static void slow_disk(const char *var) {
    const char *ms = getenv(var);
    const long wait = ms ? atol(ms) : 0;
    if (wait <= 0) return;
    struct timespec left = {wait / 1000, (wait % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0) {
    }
}

/* Whether an open may make a file, and so takes a mode. O_TMPFILE holds the
 * bit of O_DIRECTORY: a plain open of a folder makes nothing. */
static int makes_file(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

/* An open that may make a file on the disk is what a slow disk makes wait:
 * before it, and after it, while the new file is still empty. Devices such
 * as the /dev/null of a shell's redirection are no disk. */
static void creating(const char *path, int flags) {
    if (makes_file(flags) && path && strncmp(path, "/dev/", 5) != 0) slow_disk("E2E_CREATE_DELAY_MS");
}
static int opened(int fd, const char *path, int flags) {
    if (fd >= 0) creating(path, flags);
    return fd;
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))next("fsync");
    slow_disk("E2E_FSYNC_DELAY_MS");
    return real(fd);
}

static mode_t mode_arg(int flags, va_list ap) {
    return makes_file(flags) ? (mode_t)va_arg(ap, int) : 0;
}

/* The mode argument of a variadic open, there only when the flags create a file. */
#define MODE_OF(flags, mode)                   \
    va_list ap;                                \
    va_start(ap, flags);                       \
    const mode_t mode = mode_arg(flags, ap);   \
    va_end(ap)

int open(const char *path, int flags, ...) {
    MODE_OF(flags, mode);
    log_open(path);
    creating(path, flags);
    return opened(raw_open(path, flags, mode), path, flags);
}

/* The other ways into open(2): logged, then handed on. */
#define LOGGED_OPEN(name)                                                  \
    int name(const char *path, int flags, ...) {                           \
        static int (*real)(const char *, int, ...);                        \
        if (!real) real = (int (*)(const char *, int, ...))next(#name);    \
        MODE_OF(flags, mode);                                              \
        log_open(path);                                                    \
        creating(path, flags);                                                   \
        return opened(real(path, flags, mode), path, flags);                     \
    }
#define LOGGED_OPENAT(name)                                                     \
    int name(int dirfd, const char *path, int flags, ...) {                     \
        static int (*real)(int, const char *, int, ...);                        \
        if (!real) real = (int (*)(int, const char *, int, ...))next(#name);    \
        MODE_OF(flags, mode);                                                   \
        log_open(path);                                                         \
        creating(path, flags);                                                        \
        return opened(real(dirfd, path, flags, mode), path, flags);                   \
    }

LOGGED_OPEN(open64)
LOGGED_OPENAT(openat)
LOGGED_OPENAT(openat64)

#define LOGGED_FOPEN(name)                                                  \
    FILE *name(const char *path, const char *how) {                         \
        static FILE *(*real)(const char *, const char *);                   \
        if (!real) real = (FILE * (*)(const char *, const char *)) next(#name); \
        log_open(path);                                                     \
        return real(path, how);                                             \
    }

LOGGED_FOPEN(fopen)
LOGGED_FOPEN(fopen64)

/* rest(unsigned int): the 50 ms loop paces stay real, longer waits scale. */
void rest(unsigned int ms) {
    static void (*real)(unsigned int);
    if (!real) real = (void (*)(unsigned int))next("rest");
    const char *scale = getenv("E2E_REST_SCALE");
    if (ms > 50 && scale && *scale) ms = (unsigned int)(ms * atof(scale));
    real(ms);
}

/* Sounds are named by the file they were loaded from. */
#define KNOWN_SOUNDS 256
static struct {
    const void *handle;
    char file[256];
} known[KNOWN_SOUNDS];
static int known_count;
static pthread_mutex_t known_lock = PTHREAD_MUTEX_INITIALIZER;

static void remember(const void *handle, const char *file) {
    if (!handle || !file) return;
    pthread_mutex_lock(&known_lock);
    int slot = 0;
    while (slot < known_count && known[slot].handle != handle) ++slot;
    if (slot == known_count && known_count < KNOWN_SOUNDS) ++known_count;
    if (slot < KNOWN_SOUNDS) {
        known[slot].handle = handle;
        snprintf(known[slot].file, sizeof known[slot].file, "%s", file);
    }
    pthread_mutex_unlock(&known_lock);
}

static void name_of(const void *handle, char *out, size_t size) {
    out[0] = 0;
    pthread_mutex_lock(&known_lock);
    for (int i = known_count - 1; i >= 0; --i) {
        if (known[i].handle == handle) {
            snprintf(out, size, "%s", known[i].file);
            break;
        }
    }
    pthread_mutex_unlock(&known_lock);
}

/* A loader that notes which file each handle came from. */
#define REMEMBERING_LOADER(name)                                \
    void *name(const char *file) {                              \
        static void *(*real)(const char *);                     \
        if (!real) real = (void *(*)(const char *))next(#name); \
        void *handle = real(file);                              \
        remember(handle, file);                                 \
        return handle;                                          \
    }

REMEMBERING_LOADER(load_wav)
REMEMBERING_LOADER(load_sample)
REMEMBERING_LOADER(load_midi)

int play_sample(const void *sample, int vol, int pan, int freq, int loop) {
    static int (*real)(const void *, int, int, int, int);
    if (!real) real = (int (*)(const void *, int, int, int, int))next("play_sample");
    char file[256], line[400];
    name_of(sample, file, sizeof file);
    snprintf(line, sizeof line, "S\t%s\t%d\t%d\t%d\t%d\n", file, vol, pan, freq, loop);
    append_line("E2E_SOUND_LOG", line);
    return real(sample, vol, pan, freq, loop);
}

/* stop_midi is play_midi(NULL) inside the library: logged once, as a stop. */
static __thread int stopping;

void stop_midi(void) {
    static void (*real)(void);
    if (!real) real = (void (*)(void))next("stop_midi");
    append_line("E2E_SOUND_LOG", "X\n");
    stopping = 1;
    real();
    stopping = 0;
}

int play_midi(void *tune, int loop) {
    static int (*real)(void *, int);
    if (!real) real = (int (*)(void *, int))next("play_midi");
    if (stopping) return real(tune, loop);
    char file[256], line[400];
    name_of(tune, file, sizeof file);
    snprintf(line, sizeof line, "M\t%s\t%d\n", tune ? file : "", loop);
    append_line("E2E_SOUND_LOG", line);
    return real(tune, loop);
}
