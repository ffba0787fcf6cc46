#include "run_result.h"

namespace sim {

std::string file_name(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string short_path(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return path;
    const size_t before = path.find_last_of('/', slash - 1);
    return before == std::string::npos ? path : path.substr(before + 1);
}

}  // namespace sim
