# Which media SDK and system library the tuning library is built against.
#
#   ISPTUNE_PLATFORM=sim     (default) the substitutes in platform/: desk,
#                            tests, isptune-sim
#   ISPTUNE_PLATFORM=camera  the camera's own SDK and system library, named by
#                            the variables below (lists, separated by ";")
#
#   ISPTUNE_SDK_INCLUDE_DIRS       media SDK include folders
#   ISPTUNE_SDK_LIBRARIES          media SDK libraries
#   ISPTUNE_SDK_LIBRARY_DIRS       folders to look for the SDK libraries given by name
#   ISPTUNE_SYSTEM_INCLUDE_DIRS    system library include folders
#   ISPTUNE_SYSTEM_LIBRARIES       system library libraries
#   ISPTUNE_SYSTEM_LIBRARY_DIRS    folders to look for the system libraries given by name
#
# A library is a full path, a file name (libmpi.so, libmpi.a) or a name as
# the linker takes it (mpi for -lmpi: libmpi.so first, then libmpi.a). A
# name is looked for in the family's LIBRARY_DIRS (as given, then under the
# toolchain's CMAKE_SYSROOT and CMAKE_FIND_ROOT_PATH), in the -L folders of
# CMAKE_SHARED_LINKER_FLAGS and in CMAKE_LIBRARY_PATH, then in the
# toolchain's own library folders (the compiler's -print-search-dirs, which
# include the sysroot's) and lib/ and usr/lib/ of each find-root; the first
# file found is linked by its full path.
#
# A static archive (.a, built as position-independent code) is linked into
# libisptune.so; its symbols stay inside (--exclude-libs), so the library
# exports its own surface only, and isptune.pc does not name it. What the
# archive itself needs (libpthread, libdl, a C++ runtime) is listed after it
# in the same variable.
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
# sections of cmake/imports.allow) that the libraries do not define. The
# import list is linked as a shared object with --no-undefined, as the
# library will be; when that fails for another reason, the linker's lines
# that name the cause are printed and the whole output is kept in a log.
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
set(ISPTUNE_SDK_LIBRARY_DIRS "" CACHE STRING "Folders of the media SDK libraries given by name (list)")
set(ISPTUNE_SYSTEM_INCLUDE_DIRS "" CACHE STRING "System library include folders (list)")
set(ISPTUNE_SYSTEM_LIBRARIES "" CACHE STRING "System library libraries (list of full paths or names)")
set(ISPTUNE_SYSTEM_LIBRARY_DIRS "" CACHE STRING "Folders of the system libraries given by name (list)")
set(ISPTUNE_SUBSTITUTE_KIT "" CACHE PATH "Prefix of the substitutes' control headers and virtual clock (proof builds only)")

# Problem lines are list elements: a ";" in one is written <semicolon>.
set(_problems)

# Lists are separated by ";": a header list written with commas or spaces
# would otherwise be looked for as one file name.
foreach(_family SDK SYSTEM)
  foreach(_header IN LISTS ISPTUNE_${_family}_HEADERS)
    if(_header MATCHES "[, \t]")
      string(REGEX REPLACE "[, \t]+" "<semicolon>" _separated "${_header}")
      list(APPEND _problems "ISPTUNE_${_family}_HEADERS: '${_header}' is one name: separate the headers with '<semicolon>' (-DISPTUNE_${_family}_HEADERS=\"${_separated}\")")
    endif()
  endforeach()
endforeach()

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
    if(_header MATCHES "[, \t]")
      continue()  # told above
    endif()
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

# The folders a library given by name is looked for in, in order (see the
# top of this file). Toolchain folders come from the C compiler with the
# target flags and the sysroot.
function(isptune_library_search_dirs family out)
  set(_roots ${CMAKE_SYSROOT} ${CMAKE_FIND_ROOT_PATH})
  set(_given ${ISPTUNE_${family}_LIBRARY_DIRS} ${CMAKE_LIBRARY_PATH})
  string(REGEX MATCHALL "-L[ ]*[^ ]+" _flags "${CMAKE_SHARED_LINKER_FLAGS}")
  foreach(_flag IN LISTS _flags)
    string(REGEX REPLACE "^-L[ ]*" "" _flag "${_flag}")
    list(APPEND _given "${_flag}")
  endforeach()
  set(_dirs)
  foreach(_dir IN LISTS _given)
    list(APPEND _dirs "${_dir}")
    foreach(_root IN LISTS _roots)
      list(APPEND _dirs "${_root}${_dir}")
    endforeach()
  endforeach()
  separate_arguments(_target_flags UNIX_COMMAND "${CMAKE_C_FLAGS}")
  if(CMAKE_SYSROOT)
    list(APPEND _target_flags "--sysroot=${CMAKE_SYSROOT}")
  endif()
  execute_process(COMMAND ${CMAKE_C_COMPILER} ${_target_flags} -print-search-dirs
    OUTPUT_VARIABLE _search RESULT_VARIABLE _rc ERROR_QUIET)
  if(_rc EQUAL 0 AND _search MATCHES "(^|\n)libraries: =([^\n]*)")
    string(REPLACE ":" ";" _toolchain "${CMAKE_MATCH_2}")
    list(APPEND _dirs ${_toolchain})
  endif()
  foreach(_root IN LISTS _roots)
    list(APPEND _dirs "${_root}/lib" "${_root}/usr/lib")
  endforeach()
  set(_clean)
  foreach(_dir IN LISTS _dirs)
    if(IS_DIRECTORY "${_dir}")
      file(REAL_PATH "${_dir}" _dir)
      list(APPEND _clean "${_dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _clean)
  set(${out} ${_clean} PARENT_SCOPE)
endfunction()

# Folders given for names must exist, as given or under a toolchain root.
foreach(_family SDK SYSTEM)
  foreach(_dir IN LISTS ISPTUNE_${_family}_LIBRARY_DIRS)
    set(_there FALSE)
    foreach(_root "" ${CMAKE_SYSROOT} ${CMAKE_FIND_ROOT_PATH})
      if(IS_DIRECTORY "${_root}${_dir}")
        set(_there TRUE)
      endif()
    endforeach()
    if(NOT _there)
      list(APPEND _problems "ISPTUNE_${_family}_LIBRARY_DIRS: no folder ${_dir}")
    endif()
  endforeach()
endforeach()

# Libraries: a full path must exist, a name must be found in the folders
# above. Both become full paths; static archives are noted.
set(_ISPTUNE_ARCHIVES)
foreach(_family SDK SYSTEM)
  set(_var ISPTUNE_${_family}_LIBRARIES)
  set(_ISPTUNE_${_family}_LIBRARY_FILES)
  if(NOT ${_var})
    list(APPEND _problems "${_var} is empty: name the libraries")
  endif()
  set(_search_dirs)
  foreach(_lib IN LISTS ${_var})
    set(_file)
    if(IS_ABSOLUTE "${_lib}")
      if(EXISTS "${_lib}" AND NOT IS_DIRECTORY "${_lib}")
        set(_file "${_lib}")
      else()
        list(APPEND _problems "${_var}: no library ${_lib}")
      endif()
    else()
      if(NOT _search_dirs)
        isptune_library_search_dirs(${_family} _search_dirs)
      endif()
      if(_lib MATCHES "\\.(so|a)(\\.[0-9.]+)?$")
        set(_names "${_lib}")
      else()
        set(_names "lib${_lib}.so" "lib${_lib}.a")
      endif()
      foreach(_dir IN LISTS _search_dirs)
        foreach(_name IN LISTS _names)
          if(NOT _file AND EXISTS "${_dir}/${_name}" AND NOT IS_DIRECTORY "${_dir}/${_name}")
            set(_file "${_dir}/${_name}")
          endif()
        endforeach()
      endforeach()
      if(NOT _file)
        string(REPLACE ";" ", " _tried "${_names}")
        string(REPLACE ";" " " _where "${_search_dirs}")
        list(APPEND _problems "${_var}: library ${_lib} (${_tried}) is in none of ${_where} (add its folder to ISPTUNE_${_family}_LIBRARY_DIRS)")
      endif()
    endif()
    if(_file)
      list(APPEND _ISPTUNE_${_family}_LIBRARY_FILES "${_file}")
      if(_file MATCHES "\\.a$")
        list(APPEND _ISPTUNE_ARCHIVES "${_file}")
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
  # Linked as a shared object that must resolve everything, as the library
  # is: an archive that is not position-independent fails here too.
  try_compile(_linked ${_check_dir}/build SOURCES ${_check_dir}/imports.c
    COMPILE_DEFINITIONS -fPIC
    LINK_OPTIONS -shared -Wl,--no-undefined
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
      set(_log ${_check_dir}/link.log)
      file(WRITE ${_log} "${_link_output}")
      # The linker's lines that name the cause follow the problem line.
      string(REPLACE ";" "<semicolon>" _link_output "${_link_output}")
      string(REGEX MATCHALL "[^\n]*(undefined reference|relocation|recompile with|missing from command line|cannot find|file format not recognized|incompatible)[^\n]*"
        _causes "${_link_output}")
      list(REMOVE_DUPLICATES _causes)
      set(_problem "the import list does not link against the given libraries (the linker's whole output: ${_log})")
      foreach(_cause IN LISTS _causes)
        string(STRIP "${_cause}" _cause)
        string(APPEND _problem "\n  ${_cause}")
      endforeach()
      list(APPEND _problems "${_problem}")
    endif()
  endif()
endif()

if(_problems)
  foreach(_problem IN LISTS _problems)
    string(REPLACE "<semicolon>" ";" _problem "${_problem}")
    message(NOTICE "camera platform: ${_problem}")
  endforeach()
  list(LENGTH _problems _count)
  message(FATAL_ERROR "camera platform: ${_count} problem(s), listed above")
endif()

target_include_directories(isptune_platform INTERFACE ${ISPTUNE_SDK_INCLUDE_DIRS} ${ISPTUNE_SYSTEM_INCLUDE_DIRS})
target_link_libraries(isptune_platform INTERFACE ${_ISPTUNE_SDK_LIBRARY_FILES} ${_ISPTUNE_SYSTEM_LIBRARY_FILES})
# An archive's functions are linked in but not exported: libisptune.so's
# surface stays its own.
if(_ISPTUNE_ARCHIVES)
  target_link_options(isptune_platform INTERFACE -Wl,--exclude-libs,ALL)
endif()

# For isptune.pc: each shared library as -L<folder> -l<name> when its file
# name allows, else by full path; and the folders for resolving the
# library's own needs when a host links it. Archives are inside
# libisptune.so and not named.
set(ISPTUNE_PC_PLATFORM_LIBS "")
set(_pc_dirs)
foreach(_file IN LISTS _ISPTUNE_SDK_LIBRARY_FILES _ISPTUNE_SYSTEM_LIBRARY_FILES)
  if(_file IN_LIST _ISPTUNE_ARCHIVES)
    continue()
  endif()
  get_filename_component(_dir "${_file}" DIRECTORY)
  get_filename_component(_base "${_file}" NAME)
  list(APPEND _pc_dirs "${_dir}")
  if(_base MATCHES "^lib(.+)\\.so$")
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
