# The changed library is compiled and linked as the real one, under its name
# and soname, into DIR.
function(_sim_built_like_the_library target dir)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:isptune_objects,INCLUDE_DIRECTORIES>)
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:isptune_objects,COMPILE_OPTIONS>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:isptune_objects,COMPILE_DEFINITIONS>)
  target_link_libraries(${target} PRIVATE isptune_warnings isptune_platform m pthread)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME isptune
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    LINKER_LANGUAGE C
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()

# sim_changed_library(TARGET SOURCE FIND REPLACE): a build of the library for
# compare with one literal of its code changed (a value that is mechanism,
# not tuning, so no tuning file holds it): the library's own objects
# with isp/SOURCE replaced by a copy in which the literal text FIND (found
# exactly once) is replaced by REPLACE. Same name and soname as the real
# one, in a folder of its own (TARGET/ in the calling folder's build tree);
# built only when asked for.
function(sim_changed_library target source find replace)
  set(_script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/change_table_entry.cmake)
  get_filename_component(_name ${source} NAME)
  get_filename_component(_source_dir ${PROJECT_SOURCE_DIR}/isp/${source} DIRECTORY)
  string(REPLACE "." "\\." _name_regex ${_name})
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
  add_custom_command(
    OUTPUT ${_dir}/${_name}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/isp/${source} -DOUT=${_dir}/${_name}
            -DFIND=${find} -DREPLACE=${replace} -P ${_script}
    DEPENDS ${PROJECT_SOURCE_DIR}/isp/${source} ${_script}
    VERBATIM)
  add_library(${target} SHARED EXCLUDE_FROM_ALL
    $<FILTER:$<TARGET_OBJECTS:isptune_objects>,EXCLUDE,/${_name_regex}\\.o$> ${_dir}/${_name})
  target_include_directories(${target} PRIVATE ${_source_dir})
  _sim_built_like_the_library(${target} ${_dir})
endfunction()

# sim_tuned_library(TARGET TUNING EDIT...): a build of the library for compare
# with tuning values changed: TUNING (a tuning file) copied with each EDIT
# (KEY[INDEX]=VALUE, tools/gen_tables/tuning_edit.py) into TARGET/TARGET.toml,
# its tables generated from the copy and linked with the library's other
# objects. The changed file may change tables only: the values the mode code
# is compiled with (tuning/tuning_values.h) must stay the build's. Same name
# and soname as the real library, in TARGET/ of the calling folder's build
# tree; built only when asked for.
function(sim_tuned_library target tuning)
  set(_gen ${PROJECT_SOURCE_DIR}/tools/gen_tables)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(_toml ${_dir}/${target}.toml)
  set(_tables
    ${_dir}/generated/tuning/colour/colour_tables.cpp ${_dir}/generated/tuning/colour/colour_tables_private.cpp
    ${_dir}/generated/tuning/night/night_tables.cpp ${_dir}/generated/tuning/night/night_tables_private.cpp)
  file(GLOB _gen_sources ${_gen}/*.py)
  add_custom_command(
    OUTPUT ${_toml} ${_tables} ${_dir}/generated/tuning/tuning_index.tsv
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${Python3_EXECUTABLE} ${_gen}/tuning_edit.py ${tuning} ${_toml} ${ARGN}
    COMMAND ${Python3_EXECUTABLE} ${_gen}/gen_tuning.py ${_toml} --out ${_dir}/generated
    COMMAND ${CMAKE_COMMAND} -E compare_files ${ISPTUNE_TUNING_DIR}/tuning/tuning_values.h
            ${_dir}/generated/tuning/tuning_values.h
    DEPENDS ${tuning} ${_gen_sources}
    COMMENT "Tuning ${target} from ${tuning} with ${ARGN}"
    VERBATIM)
  set(_tables_regex "/[a-z]+_tables(_private)?\\.cpp\\.o$")
  add_library(${target} SHARED EXCLUDE_FROM_ALL
    "$<FILTER:$<TARGET_OBJECTS:isptune_objects>,EXCLUDE,${_tables_regex}>" ${_tables})
  _sim_built_like_the_library(${target} ${_dir})
endfunction()
