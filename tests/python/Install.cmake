# The python component installed into WORK, holding exactly the module, its stub, the
# stand-in with its driver, the plug-in and the libraries it ships (SHIPPED_NAMES, found by the
# plug-in in lib/ as in its module folder), and imported from there by a fresh interpreter that
# finds the installed plug-in by default (run with cmake -P; see CMakeLists.txt here).
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../install/ShippedLibraries.cmake")

set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" ${config_args} --component python --prefix "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install --component python failed:\n${out}")
endif()

file(GLOB_RECURSE installed RELATIVE "${WORK}" LIST_DIRECTORIES false "${WORK}/*")
list(SORT installed)
set(expected lib/libFoundation.so lib/libOpenMaya.so lib/libOpenMayaAnim.so lib/liblidhost_driver.so
             "plug-ins/${PLUGIN_FILE}" "python/${MODULE_FILE}" python/lidmorph.pyi)
string(REPLACE "|" ";" shipped_names "${SHIPPED_NAMES}")
foreach(name IN LISTS shipped_names)
  list(APPEND expected "lib/${name}")
endforeach()
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "the python install holds\n  ${installed}\nexpected\n  ${expected}")
endif()
check_shipped_libraries("${WORK}/plug-ins/${PLUGIN_FILE}" "${SHIPPED_NAMES}" "${SHIPPED_FILES}" "${READELF}")

set(script [=[
import lidmorph, sys
work = sys.argv[1]
assert lidmorph.__file__.startswith(work + "/python/"), lidmorph.__file__
assert lidmorph.load() == work + "/plug-ins/" + sys.argv[2], lidmorph.load()
node = lidmorph.Node()
node["inputTarget[0].inputMesh"] = [[0.0, 0.0, 1.0]]
node["blend[0]"] = 1.0
print(node.deform([[0.0, 1.0, 0.0]]).tolist())
]=])
# Only the installed folder: no build tree on the path, nothing preloaded but the sanitizer.
set(ENV{PYTHONPATH} "${WORK}/python")
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
if(PRELOAD)
  set(ENV{LD_PRELOAD} "${PRELOAD}")
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
endif()
execute_process(COMMAND "${PYTHON}" -c "${script}" "${WORK}" "${PLUGIN_FILE}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed module does not work (${rc}):\n${out}${err}")
endif()
message(STATUS "installed module deformed ${out}")
