// The three subcommands. Each returns the process exit status; input was
// checked before they are called, and output files are already open.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "library.h"
#include "readings.h"
#include "scene.h"

namespace sim {

struct RunOptions {
    FILE *json = nullptr;
    FILE *svg = nullptr;
    std::vector<Probe> fields;
    std::string library_log;
    bool verbose = false;
};
int run_scene(Library &lib, const Scene &scene, const RunOptions &options);

struct RefreshOptions {
    bool night = false;
    int gain = 1;
    std::vector<std::pair<int, int>> bytes;  // (offset, value)
    FILE *json = nullptr;
    std::string library_log;
    bool verbose = false;
};
int run_refresh(Library &lib, const RefreshOptions &options);

int run_curves(Library &lib, FILE *svg, const std::string &library_log);

}  // namespace sim
