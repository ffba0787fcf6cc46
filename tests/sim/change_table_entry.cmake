# Copies a table source with the first entry of one table changed:
#   cmake -DIN=... -DOUT=... -DTABLE=gColorDRCStrength -DFROM=10 -DTO=11 -P change_table_entry.cmake
# Fails loudly when the table's definition is not found as expected, so that
# a changed source never builds a "changed" library that is the same.
foreach(var IN ITEMS IN OUT TABLE FROM TO)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "change_table_entry.cmake: ${var} not given")
  endif()
endforeach()
file(READ "${IN}" text)
set(pattern "(${TABLE}\\[[A-Z_]+\\] = \\{ *)${FROM},")
string(REGEX MATCHALL "${pattern}" found "${text}")
list(LENGTH found count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "change_table_entry.cmake: '${TABLE}[...] = {${FROM},' found ${count} times in ${IN}, want once")
endif()
string(REGEX REPLACE "${pattern}" "\\1${TO}," text "${text}")
file(WRITE "${OUT}" "${text}")
