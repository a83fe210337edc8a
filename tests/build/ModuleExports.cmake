# Reads the plug-in module's dynamic symbol table (NM, MODULE) and fails unless it exports
# exactly what the application looks up: MApiVersion and the two entry points taking the
# generation's MObject (PARAMETER, e.g. MObject or Autodesk::Maya::OpenMaya20220000::MObject).
# An export list that names the entry points by a signature the kit does not produce leaves
# MApiVersion alone, and the application refuses the module.
if(NOT NM)
  message(FATAL_ERROR "no nm: the module's exports cannot be read (install binutils)")
endif()
execute_process(COMMAND "${NM}" -D --defined-only -C "${MODULE}" RESULT_VARIABLE status
                OUTPUT_VARIABLE listing ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm -D ${MODULE} failed: ${problem}")
endif()
message(STATUS "nm -D --defined-only ${MODULE}:\n${listing}")
# "<address> <type> <name>": the name may hold spaces once demangled.
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exports)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
    message(FATAL_ERROR "unexpected line of nm: '${line}'")
  endif()
  list(APPEND exports "${CMAKE_MATCH_1}")
endforeach()
list(SORT exports)
set(expected "MApiVersion" "initializePlugin(${PARAMETER})" "uninitializePlugin(${PARAMETER})")
list(SORT expected)
if(NOT exports STREQUAL expected)
  message(FATAL_ERROR "${MODULE} exports\n  ${exports}\nexpected exactly\n  ${expected}")
endif()
