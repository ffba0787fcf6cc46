# The sensor's tuning file: ISPTUNE_TUNING names it (the shipped sensor's,
# tuning/default.toml, by default). tools/gen_tables/gen_tuning.py checks it
# and writes the library's tuning tables into the build tree at configure
# time; a faulty file stops the configure with one line per fault
# (file:line: key: reason). Editing the file or the generator configures
# again, and the generator rewrites only the sources whose text changed, so
# that only the tables recompile.
#
# Sets ISPTUNE_TUNING_FILE (the file, absolute) and ISPTUNE_TUNING_DIR (the
# generated tree, on the include path as tuning/...: each mode's two table
# sources, tuning_values.h, and tuning_index.tsv, the key, line, symbol,
# record field and value of every tuning value, for the desk tools).
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter)

set(ISPTUNE_TUNING "${PROJECT_SOURCE_DIR}/tuning/default.toml" CACHE FILEPATH
    "Tuning file of the sensor the library is built for")
get_filename_component(ISPTUNE_TUNING_FILE "${ISPTUNE_TUNING}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
if(NOT EXISTS "${ISPTUNE_TUNING_FILE}")
  message(FATAL_ERROR "ISPTUNE_TUNING: no such file: ${ISPTUNE_TUNING}")
endif()

set(ISPTUNE_TUNING_DIR "${PROJECT_BINARY_DIR}/generated")
set(_isptune_gen_dir "${PROJECT_SOURCE_DIR}/tools/gen_tables")
# The file is named as given, relative to the source tree where it lies
# inside it, so that the lines and the generated notes read like the README.
file(RELATIVE_PATH _isptune_tuning_name "${PROJECT_SOURCE_DIR}" "${ISPTUNE_TUNING_FILE}")
if(_isptune_tuning_name MATCHES "^\\.\\./")
  set(_isptune_tuning_name "${ISPTUNE_TUNING_FILE}")
endif()
execute_process(
  COMMAND "${Python3_EXECUTABLE}" "${_isptune_gen_dir}/gen_tuning.py" "${_isptune_tuning_name}"
          --out "${ISPTUNE_TUNING_DIR}"
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
  RESULT_VARIABLE _isptune_gen_status)
if(NOT _isptune_gen_status EQUAL 0)
  message(FATAL_ERROR "the tuning file ${_isptune_tuning_name} has faults (lines above)")
endif()
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${ISPTUNE_TUNING_FILE}" "${_isptune_gen_dir}/gen_tuning.py" "${_isptune_gen_dir}/tuning_schema.py"
  "${_isptune_gen_dir}/tuning_emit.py" "${_isptune_gen_dir}/tuning_curves.py")
