# Each vector width's kernel file must export its table of kernels and nothing else: its
# helpers and kernels, compiled for its own instruction set, must never stand in for another
# width's at link time. Run with cmake -P:
#   NM       the toolchain's nm
#   OBJECTS  the core library's object files, "|"-separated
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" objects "${OBJECTS}")
set(checked 0)
foreach(object IN LISTS objects)
  if(NOT object MATCHES "LaneKernels(Scalar|Sse2|Avx|Avx512)\\.cpp\\.o(bj)?$")
    continue()
  endif()
  set(width "${CMAKE_MATCH_1}")
  execute_process(COMMAND "${NM}" --defined-only --extern-only --format=posix "${object}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}: ${err}")
  endif()
  string(REGEX REPLACE "\n$" "" out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  set(symbols)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " .*" "" symbol "${line}")
    # What a sanitizer adds beside a global (its ODR indicator) is the sanitizer's, not the code's.
    if(NOT symbol MATCHES "^__odr_asan")
      list(APPEND symbols "${symbol}")
    endif()
  endforeach()
  if(NOT symbols STREQUAL "kLaneKernels${width}")
    message(FATAL_ERROR "${object} exports '${symbols}', expected its table kLaneKernels${width} alone")
  endif()
  message(STATUS "${width}: kLaneKernels${width} alone")
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no kernel object among '${OBJECTS}'")
endif()
