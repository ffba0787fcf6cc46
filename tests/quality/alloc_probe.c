/* Interposed allocators of the heap test; see alloc_probe.h. */
#define _GNU_SOURCE
#include "alloc_probe.h"

#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <stdatomic.h>
#include <stddef.h>
#include <string.h>

/* glibc's own entry points, so that the substitutes below need no lookup. */
extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *old, size_t size);
extern void *__libc_memalign(size_t alignment, size_t size);

enum { kMaxFrames = 48, kKept = 8 };

struct kept_allocation {
    const char *label;
    void *frames[kMaxFrames];
    int count;
};

static atomic_int g_watching;
static atomic_int g_seen;
static atomic_int g_library;
static const char *_Atomic g_label = "";
static struct kept_allocation g_kept[kKept];
/* Set while this thread is inside the probe, so that what the unwinder
 * allocates for itself is not inspected again. */
static __thread int t_inside;

static int named(const char *path, const char *name)
{
    const char *base = strrchr(path, '/');
    return strstr(base ? base + 1 : path, name) != NULL;
}

ALLOC_OWNER_E alloc_probe_owner(const void *code)
{
    Dl_info info;
    if (!dladdr(code, &info) || !info.dli_fname)
        return ALLOC_OWNER_OTHER;
    if (named(info.dli_fname, "libisptune"))
        return ALLOC_OWNER_LIBRARY;
    if (named(info.dli_fname, "libhisdk_sim") || named(info.dli_fname, "libqxsys_sim") ||
        named(info.dli_fname, "libvclock") || named(info.dli_fname, "ld-linux"))
        return ALLOC_OWNER_PLATFORM;
    return ALLOC_OWNER_OTHER;
}

/* The allocator's own caller comes first: on targets where code without
 * unwind tables stops the stack walk (ARM, for the library's C++ built
 * without exceptions), it is the one frame always known. */
static void inspect(void *caller)
{
    if (!atomic_load(&g_watching) || t_inside)
        return;
    t_inside = 1;
    atomic_fetch_add(&g_seen, 1);
    void *frames[kMaxFrames];
    frames[0] = caller;
    const int n = 1 + backtrace(frames + 1, kMaxFrames - 1);
    for (int i = 0; i < n; ++i) {
        /* A return address may be the first byte after the call's function. */
        const ALLOC_OWNER_E owner = alloc_probe_owner((const char *)frames[i] - 1);
        if (owner == ALLOC_OWNER_PLATFORM)
            break;
        if (owner == ALLOC_OWNER_LIBRARY) {
            const int k = atomic_fetch_add(&g_library, 1);
            if (k < kKept) {
                g_kept[k].label = atomic_load(&g_label);
                memcpy(g_kept[k].frames, frames, sizeof frames);
                g_kept[k].count = n;
            }
            break;
        }
    }
    t_inside = 0;
}

void *malloc(size_t size)
{
    inspect(__builtin_return_address(0));
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    inspect(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

void *realloc(void *old, size_t size)
{
    inspect(__builtin_return_address(0));
    return __libc_realloc(old, size);
}

void *memalign(size_t alignment, size_t size)
{
    inspect(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    inspect(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
    inspect(__builtin_return_address(0));
    void *p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void alloc_probe_prime(void)
{
    void *frames[4];
    t_inside = 1;
    backtrace(frames, 4);
    t_inside = 0;
}

void alloc_probe_watch(int on) { atomic_store(&g_watching, on); }
void alloc_probe_label(const char *label) { atomic_store(&g_label, label); }
int alloc_probe_seen(void) { return atomic_load(&g_seen); }
int alloc_probe_library_count(void) { return atomic_load(&g_library); }

int alloc_probe_kept(void)
{
    const int n = atomic_load(&g_library);
    return n < kKept ? n : kKept;
}

const char *alloc_probe_kept_label(int i) { return g_kept[i].label; }

int alloc_probe_kept_frames(int i, void *const **frames)
{
    *frames = g_kept[i].frames;
    return g_kept[i].count;
}
