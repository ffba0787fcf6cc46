/* The next definition of a C library call, for the test shims that stand in
 * for it; a missing one ends the program with a line naming the shim. */
#ifndef BOARDPROBE_SHIM_NEXT_H
#define BOARDPROBE_SHIM_NEXT_H

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

static inline void *ShimNext(const char *pchShim, const char *pchName)
{
    void *pFn = dlsym(RTLD_NEXT, pchName);
    if (pFn == NULL) {
        fprintf(stderr, "%s: no %s\n", pchShim, pchName);
        abort();
    }
    return pFn;
}

#endif /* BOARDPROBE_SHIM_NEXT_H */
