/*
 * Heap probe for the tuning library: malloc, calloc, realloc and the aligned
 * allocators of the test program, with each allocation made while watching
 * attributed to the code that asked for it. An allocation counts against the
 * library when the innermost frame of its call chain that belongs to the
 * library or to the platform is the library's: its own calls and what libc
 * does for it (stdio buffers, strdup, ...) count; what the substitute SDK,
 * the substitute system library, the virtual clock or the dynamic loader
 * (thread-local storage of a new thread) do on their own does not.
 *
 * On ARM the stack walk stops at code without unwind tables (the library's
 * C++ is built without exceptions, and glibc's string functions have none),
 * so there only the library's own direct allocations are seen; the native
 * build sees the whole chain.
 */
#ifndef ALLOC_PROBE_H
#define ALLOC_PROBE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum { ALLOC_OWNER_OTHER, ALLOC_OWNER_LIBRARY, ALLOC_OWNER_PLATFORM } ALLOC_OWNER_E;

/* Loads what the unwinder loads on first use, before watching starts. */
void alloc_probe_prime(void);
void alloc_probe_watch(int on);
/* Name of the operation under way, kept with each counted allocation. */
void alloc_probe_label(const char *label);

/* Every allocation seen while watching, and those of the library. */
int alloc_probe_seen(void);
int alloc_probe_library_count(void);
/* The first counted allocations: operation name and call chain. */
int alloc_probe_kept(void);
const char *alloc_probe_kept_label(int i);
int alloc_probe_kept_frames(int i, void *const **frames);

ALLOC_OWNER_E alloc_probe_owner(const void *code);

#ifdef __cplusplus
}
#endif

#endif /* ALLOC_PROBE_H */
