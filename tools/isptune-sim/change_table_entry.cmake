# Copies a library source with one piece of tuning data changed:
#   cmake -DIN=... -DOUT=... -DFIND="gColorDRCStrength[ISPTUNE_GAIN_LEVELS] = {10," \
#         -DREPLACE="gColorDRCStrength[ISPTUNE_GAIN_LEVELS] = {11," -P change_table_entry.cmake
# FIND is literal text that must occur exactly once, so that a changed
# source never builds a "changed" library that is the same.
foreach(var IN ITEMS IN OUT FIND REPLACE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "change_table_entry.cmake: ${var} not given")
  endif()
endforeach()
file(READ "${IN}" text)
string(LENGTH "${text}" before)
string(REPLACE "${FIND}" "" without "${text}")
string(LENGTH "${without}" after)
string(LENGTH "${FIND}" length)
math(EXPR count "(${before} - ${after}) / ${length}")
if(NOT count EQUAL 1)
  message(FATAL_ERROR "change_table_entry.cmake: '${FIND}' found ${count} times in ${IN}, want once")
endif()
string(REPLACE "${FIND}" "${REPLACE}" text "${text}")
file(WRITE "${OUT}" "${text}")
