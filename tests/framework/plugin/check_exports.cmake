# cmake -DNM=<nm> -DPLUGIN=<file.vok> -P check_exports.cmake
# Fails unless the plug-in defines exactly the two contract exports in its
# dynamic symbol table (undefined symbols, i.e. its imports, do not count).
if(NOT NM OR NOT PLUGIN)
  message(FATAL_ERROR "usage: cmake -DNM=nm -DPLUGIN=file.vok -P check_exports.cmake")
endif()
execute_process(COMMAND "${NM}" -D --defined-only "${PLUGIN}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PLUGIN}: ${err}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9A-Fa-f]* *[A-Za-z] +([^ ]+)$")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT names)
set(expected "_VokDLLCreateForm;_VokDLLUnitID")
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${PLUGIN} exports [${names}], expected [${expected}]")
endif()
message(STATUS "${PLUGIN}: exports ${names}")
