/*
 * Enters the private namespace first and mounts only if that gave no error.
 */
#include "private_tmp.h"

#include "../common/private_mount.h"

namespace sim {

std::string make_private_tmp()
{
    if (std::string why = private_mount::enter_private_namespace(); !why.empty())
        return why;
    return private_mount::mount_fresh_tmp();
}

}  // namespace sim
