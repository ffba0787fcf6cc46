# Which media SDK and system library the tuning library is built against.
#
#   ISPTUNE_PLATFORM=sim     (default) the substitutes in platform/: desk,
#                            tests, isptune-sim
#   ISPTUNE_PLATFORM=camera  the camera's own SDK and system library, named by
#                            the variables below (lists; a library is a full
#                            path or a name the linker finds)
#
#   ISPTUNE_SDK_INCLUDE_DIRS       media SDK include folders
#   ISPTUNE_SDK_LIBRARIES          media SDK libraries
#   ISPTUNE_SYSTEM_INCLUDE_DIRS    system library include folders
#   ISPTUNE_SYSTEM_LIBRARIES       system library libraries
#
# The header names that isp/control/platform includes are mapped here too,
# on either platform (they become isptune_sdk_headers.h and
# isptune_system_headers.h in the build tree):
#
#   ISPTUNE_SDK_HEADERS            default media_sdk.h
#   ISPTUNE_SYSTEM_HEADERS         default qx_system.h
#
# A camera configuration is checked before anything is built; each problem
# is one line, then configuration stops: a folder or library that does not
# exist, a mapped header that none of the include folders holds, and every
# function of the import list (the [media-sdk] and [system-library]
# sections of cmake/imports.allow) that the libraries do not define.
#
# ISPTUNE_SUBSTITUTE_KIT (camera only, optional) is for proving a camera
# build with this project's substitutes laid out as an SDK tree: a prefix
# with the substitutes' control headers in include/ and the virtual clock in
# lib/. With it the tests and tools are built against the camera libraries;
# without it a camera build makes the library and boardprobe only.
#
# Defines the interface target isptune_platform (what the library compiles
# and links against), ISPTUNE_HEADER_MAP_DIR (the two include files, also
# on the include path of whatever uses the substitutes' targets, such as
# tools and tests that read the library's record descriptors),
# ISPTUNE_HAVE_SUBSTITUTES, and for the pkg-config file
# ISPTUNE_PC_PLATFORM_LIBS and ISPTUNE_PC_PLATFORM_LINK_FLAGS.

set(ISPTUNE_PLATFORM sim CACHE STRING "Media SDK and system library: sim (the substitutes) or camera")
set_property(CACHE ISPTUNE_PLATFORM PROPERTY STRINGS sim camera)
set(ISPTUNE_SDK_HEADERS media_sdk.h CACHE STRING "Media SDK headers the platform boundary includes")
set(ISPTUNE_SYSTEM_HEADERS qx_system.h CACHE STRING "System library headers the platform boundary includes")

set(_isptune_imports_allow ${CMAKE_CURRENT_LIST_DIR}/imports.allow)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_isptune_imports_allow})

# The names of one section of the allow-list.
function(isptune_allowed_imports section out)
  file(STRINGS ${_isptune_imports_allow} _lines)
  set(_in FALSE)
  set(_names)
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "#.*" "" _line "${_line}")
    string(STRIP "${_line}" _line)
    if(_line MATCHES "^\\[(.*)\\]$")
      string(COMPARE EQUAL "${CMAKE_MATCH_1}" "${section}" _in)
    elseif(_in AND NOT _line STREQUAL "")
      list(APPEND _names ${_line})
    endif()
  endforeach()
  set(${out} ${_names} PARENT_SCOPE)
endfunction()

# The mapped headers, as the two include files of the boundary.
set(ISPTUNE_HEADER_MAP_DIR ${CMAKE_BINARY_DIR}/platform-headers)
function(isptune_write_header_map)
  set(_dir ${ISPTUNE_HEADER_MAP_DIR})
  foreach(_family SDK SYSTEM)
    set(_includes "")
    foreach(_header IN LISTS ISPTUNE_${_family}_HEADERS)
      string(APPEND _includes "#include \"${_header}\"\n")
    endforeach()
    string(TOLOWER ${_family} _name)
    file(CONFIGURE OUTPUT ${_dir}/isptune_${_name}_headers.h CONTENT
"/* Generated from ISPTUNE_${_family}_HEADERS (cmake/camera-platform.cmake). */
#pragma once
@_includes@" @ONLY)
  endforeach()
  target_include_directories(isptune_platform INTERFACE ${_dir})
endfunction()

add_library(isptune_platform INTERFACE)
isptune_write_header_map()

if(ISPTUNE_PLATFORM STREQUAL "sim")
  set(ISPTUNE_HAVE_SUBSTITUTES TRUE)
  target_link_libraries(isptune_platform INTERFACE hisdk_sim qxsys_sim)
  set(ISPTUNE_PC_PLATFORM_LIBS "-lhisdk_sim -lqxsys_sim")
  set(ISPTUNE_PC_PLATFORM_LINK_FLAGS "")
  return()
elseif(NOT ISPTUNE_PLATFORM STREQUAL "camera")
  message(FATAL_ERROR "ISPTUNE_PLATFORM is '${ISPTUNE_PLATFORM}': use sim or camera")
endif()

set(ISPTUNE_SDK_INCLUDE_DIRS "" CACHE STRING "Media SDK include folders (list)")
set(ISPTUNE_SDK_LIBRARIES "" CACHE STRING "Media SDK libraries (list of full paths or names)")
set(ISPTUNE_SYSTEM_INCLUDE_DIRS "" CACHE STRING "System library include folders (list)")
set(ISPTUNE_SYSTEM_LIBRARIES "" CACHE STRING "System library libraries (list of full paths or names)")
set(ISPTUNE_SUBSTITUTE_KIT "" CACHE PATH "Prefix of the substitutes' control headers and virtual clock (proof builds only)")

set(_problems)

# Folders: given and present; then each mapped header in one of its
# family's folders (looked for only when the folders are all there).
foreach(_family SDK SYSTEM)
  set(_var ISPTUNE_${_family}_INCLUDE_DIRS)
  if(NOT ${_var})
    list(APPEND _problems "${_var} is empty: name the include folders")
    continue()
  endif()
  set(_folders_there TRUE)
  foreach(_dir IN LISTS ${_var})
    if(NOT IS_DIRECTORY "${_dir}")
      list(APPEND _problems "${_var}: no folder ${_dir}")
      set(_folders_there FALSE)
    endif()
  endforeach()
  if(NOT _folders_there)
    continue()
  endif()
  foreach(_header IN LISTS ISPTUNE_${_family}_HEADERS)
    set(_seen FALSE)
    foreach(_dir IN LISTS ${_var})
      if(EXISTS "${_dir}/${_header}")
        set(_seen TRUE)
      endif()
    endforeach()
    if(NOT _seen)
      list(APPEND _problems "ISPTUNE_${_family}_HEADERS: ${_header} is in none of ${_var}")
    endif()
  endforeach()
endforeach()

# Libraries: a full path must exist, a name must be found where the linker
# looks (the toolchain's root for a cross build). Both become full paths.
foreach(_family SDK SYSTEM)
  set(_var ISPTUNE_${_family}_LIBRARIES)
  set(_ISPTUNE_${_family}_LIBRARY_FILES)
  if(NOT ${_var})
    list(APPEND _problems "${_var} is empty: name the libraries")
  endif()
  foreach(_lib IN LISTS ${_var})
    if(IS_ABSOLUTE "${_lib}")
      if(EXISTS "${_lib}" AND NOT IS_DIRECTORY "${_lib}")
        list(APPEND _ISPTUNE_${_family}_LIBRARY_FILES "${_lib}")
      else()
        list(APPEND _problems "${_var}: no library ${_lib}")
      endif()
    else()
      unset(_found)
      find_library(_found NAMES ${_lib} NO_CACHE)
      if(_found)
        list(APPEND _ISPTUNE_${_family}_LIBRARY_FILES "${_found}")
      else()
        list(APPEND _problems "${_var}: library ${_lib} not found")
      endif()
    endif()
  endforeach()
endforeach()

# The import list, linked against the libraries: one reference to every
# function the library calls in them.
if(NOT _problems)
  isptune_allowed_imports(media-sdk _sdk_imports)
  isptune_allowed_imports(system-library _system_imports)
  set(_imports ${_sdk_imports} ${_system_imports})
  set(_source "/* Generated: every function libisptune.so imports from the camera. */\n")
  foreach(_name IN LISTS _imports)
    string(APPEND _source "extern void ${_name}(void);\n")
  endforeach()
  string(APPEND _source "void (*const isptune_imports[])(void) = {\n")
  foreach(_name IN LISTS _imports)
    string(APPEND _source "    ${_name},\n")
  endforeach()
  string(APPEND _source "};\nint main(void) { return isptune_imports[0] == 0; }\n")
  set(_check_dir ${CMAKE_BINARY_DIR}/CMakeFiles/isptune-imports)
  file(WRITE ${_check_dir}/imports.c "${_source}")
  try_compile(_linked ${_check_dir}/build SOURCES ${_check_dir}/imports.c
    LINK_LIBRARIES ${_ISPTUNE_SDK_LIBRARY_FILES} ${_ISPTUNE_SYSTEM_LIBRARY_FILES}
    OUTPUT_VARIABLE _link_output)
  if(NOT _linked)
    set(_named FALSE)
    foreach(_name IN LISTS _imports)
      string(FIND "${_link_output}" "undefined reference to `${_name}'" _at)
      if(_at GREATER -1)
        list(APPEND _problems "${_name} is not defined by ISPTUNE_SDK_LIBRARIES or ISPTUNE_SYSTEM_LIBRARIES")
        set(_named TRUE)
      endif()
    endforeach()
    if(NOT _named)
      string(REGEX MATCH "[^\n]*(error|Error)[^\n]*" _first_error "${_link_output}")
      list(APPEND _problems "the import list does not link against the given libraries: ${_first_error}")
    endif()
  endif()
endif()

if(_problems)
  foreach(_problem IN LISTS _problems)
    message(NOTICE "camera platform: ${_problem}")
  endforeach()
  list(LENGTH _problems _count)
  message(FATAL_ERROR "camera platform: ${_count} problem(s), listed above")
endif()

target_include_directories(isptune_platform INTERFACE ${ISPTUNE_SDK_INCLUDE_DIRS} ${ISPTUNE_SYSTEM_INCLUDE_DIRS})
target_link_libraries(isptune_platform INTERFACE ${_ISPTUNE_SDK_LIBRARY_FILES} ${_ISPTUNE_SYSTEM_LIBRARY_FILES})

# For isptune.pc: each library as -L<folder> -l<name> when its file name
# allows, else by full path; and the folders for resolving the library's
# own needs when a host links it.
set(ISPTUNE_PC_PLATFORM_LIBS "")
set(_pc_dirs)
foreach(_file IN LISTS _ISPTUNE_SDK_LIBRARY_FILES _ISPTUNE_SYSTEM_LIBRARY_FILES)
  get_filename_component(_dir "${_file}" DIRECTORY)
  get_filename_component(_base "${_file}" NAME)
  list(APPEND _pc_dirs "${_dir}")
  if(_base MATCHES "^lib(.+)\\.(so|a)$")
    string(APPEND ISPTUNE_PC_PLATFORM_LIBS " -L${_dir} -l${CMAKE_MATCH_1}")
  else()
    string(APPEND ISPTUNE_PC_PLATFORM_LIBS " ${_file}")
  endif()
endforeach()
string(STRIP "${ISPTUNE_PC_PLATFORM_LIBS}" ISPTUNE_PC_PLATFORM_LIBS)
list(REMOVE_DUPLICATES _pc_dirs)
set(ISPTUNE_PC_PLATFORM_LINK_FLAGS "")
foreach(_dir IN LISTS _pc_dirs)
  string(APPEND ISPTUNE_PC_PLATFORM_LINK_FLAGS " -Wl,-rpath-link,${_dir}")
endforeach()

# Proof builds: the tests and tools reach the substitutes' controls through
# the same targets as on the desk, now standing for the camera libraries.
set(ISPTUNE_HAVE_SUBSTITUTES FALSE)
if(ISPTUNE_SUBSTITUTE_KIT)
  set(_kit_include ${ISPTUNE_SUBSTITUTE_KIT}/include)
  find_library(_kit_vclock NAMES vclock PATHS ${ISPTUNE_SUBSTITUTE_KIT}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH NO_CACHE)
  if(NOT EXISTS ${_kit_include}/media_sdk_sim.h OR NOT EXISTS ${_kit_include}/qx_system_sim.h OR NOT _kit_vclock)
    message(FATAL_ERROR "camera platform: ISPTUNE_SUBSTITUTE_KIT ${ISPTUNE_SUBSTITUTE_KIT} lacks include/media_sdk_sim.h, include/qx_system_sim.h or lib/libvclock")
  endif()
  add_library(hisdk_sim INTERFACE IMPORTED GLOBAL)
  target_include_directories(hisdk_sim INTERFACE ${_kit_include} ${ISPTUNE_SDK_INCLUDE_DIRS} ${ISPTUNE_HEADER_MAP_DIR})
  target_link_libraries(hisdk_sim INTERFACE ${_ISPTUNE_SDK_LIBRARY_FILES})
  add_library(qxsys_sim INTERFACE IMPORTED GLOBAL)
  target_include_directories(qxsys_sim INTERFACE ${_kit_include} ${ISPTUNE_SYSTEM_INCLUDE_DIRS} ${ISPTUNE_HEADER_MAP_DIR})
  target_link_libraries(qxsys_sim INTERFACE ${_ISPTUNE_SYSTEM_LIBRARY_FILES})
  add_library(vclock SHARED IMPORTED GLOBAL)
  set_target_properties(vclock PROPERTIES IMPORTED_LOCATION ${_kit_vclock} INTERFACE_INCLUDE_DIRECTORIES ${_kit_include})
  set(ISPTUNE_HAVE_SUBSTITUTES TRUE)
endif()
