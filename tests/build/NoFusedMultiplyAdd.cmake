# Disassembles the plug-in module and the objects of its core (OBJDUMP, MODULE, OBJECTS
# separated by |) and fails on any fused multiply-add: one would round once where the other
# vector paths round twice, and the paths would no longer give the same bits. A compiler that
# contracts a * b + c, -ffast-math or an FMA intrinsic all show up here as such an instruction.
if(NOT OBJDUMP)
  message(FATAL_ERROR "no objdump: the module's instructions cannot be checked (install binutils)")
endif()
string(REPLACE "|" ";" objects "${OBJECTS}")
set(fused 0)
foreach(file IN ITEMS "${MODULE}" ${objects})
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${file}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE problem RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump -d ${file} failed: ${problem}")
  endif()
  # Lines of code at all, and vector multiplies among them in the module: the listing is real.
  if(file STREQUAL MODULE AND NOT listing MATCHES "\tv?mulpd")
    message(FATAL_ERROR "${file}: objdump listed no packed multiply, so this check sees nothing")
  endif()
  string(REGEX MATCHALL "[^\n]*\tv(fmadd|fmsub|fnmadd|fnmsub|fmaddsub|fmsubadd)[0-9a-z]*[^\n]*" found "${listing}")
  if(found)
    list(LENGTH found count)
    math(EXPR fused "${fused} + ${count}")
    list(GET found 0 first)
    message(SEND_ERROR "${file}: ${count} fused multiply-add instructions, the first: ${first}")
  endif()
endforeach()
if(fused EQUAL 0)
  list(LENGTH objects count)
  message(STATUS "no fused multiply-add in the module or its ${count} objects")
endif()
