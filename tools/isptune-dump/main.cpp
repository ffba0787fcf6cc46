// isptune-dump: what the running camera's ISP holds, as one JSON document.
//
// Run on the camera while the host application runs. Every record the
// tuning library writes is read with the SDK's get calls (exactly as the
// library reads it), with the exposure information, the IR-cut value and
// the settings bytes; nothing is written to the SDK. `isptune-sim check`
// compares such a dump on a desk with what the library would write.
//
// Exit status: 0 every read succeeded; 1 the document was written but some
// read failed (it is recorded with its call and code); 2 bad arguments or
// an output that could not be written (one line on standard error).
//
// Like boardprobe, the program needs nothing but the SDK, the system library
// and the C library: no C++ runtime, no heap.
#include <cstdio>
#include <ctime>

#include "dump.h"
#include "output.h"

#ifndef ISPTUNE_VERSION
#define ISPTUNE_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "usage: isptune-dump [--out FILE]\n"
    "Reads what the camera's ISP, video input and VPSS hold, with the exposure\n"
    "information, the IR-cut value and the image settings, and prints it as one\n"
    "JSON document (to FILE with --out, replaced only when the whole dump is\n"
    "written). Writes nothing to the SDK. Exit status: 0 every read succeeded,\n"
    "1 some read failed (recorded in the document), 2 bad arguments or output.\n";

bool same(const char *a, const char *b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

int usage_error(const char *what, const char *argument)
{
    std::fprintf(stderr, "isptune-dump: %s%s (see --help)\n", what, argument);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    const char *out_path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (same(argv[i], "--help") || same(argv[i], "-h"))
            return dump::write_text(1, kUsage) ? 0 : 2;
        if (same(argv[i], "--version"))
            return dump::write_text(1, "isptune-dump " ISPTUNE_VERSION "\n") ? 0 : 2;
        if (same(argv[i], "--out")) {
            if (i + 1 == argc)
                return usage_error("--out needs a file name", "");
            if (out_path != nullptr)
                return usage_error("--out given twice", "");
            out_path = argv[++i];
            continue;
        }
        return usage_error("unknown argument: ", argv[i]);
    }

    dump::Output output;
    if (!output.open(out_path))
        return 2;
    dump::JsonOut json(output.fd());
    const bool all_read = dump::write_dump(json, ISPTUNE_VERSION, static_cast<long long>(std::time(nullptr)));
    if (!output.commit(json.finish()))
        return 2;
    return all_read ? 0 : 1;
}
