# Steps of the kit-build test (see CMakeLists.txt here), run with cmake -P:
#   STEP=kit     install the stand-in as a kit into WORK/kit; a plain install must hold the
#                module only (with the libraries it ships), never the stand-in
#   STEP=refuse98  configure the plug-in as C++98 against WORK/kit, which must refuse it
#   STEP=plugin  compile each of the kit's headers alone as C++STD; configure afresh, build and
#                install the plug-in as C++STD against WORK/kit; check the module folder, the
#                libraries it ships and the exports, with FMA_CHECK (the disassembly script) and
#                OBJDUMP that it holds no fused multiply-add, and with the runner, that the
#                installed module gives the same report as the in-tree one
# SHIPPED_NAMES and SHIPPED_FILES ("|"-separated): what the in-tree module ships, by the names
# it ships them under, and the files it was linked with.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ShippedLibraries.cmake")
string(REPLACE "|" ";" shipped_names "${SHIPPED_NAMES}")
set(shipped_paths)
foreach(name IN LISTS shipped_names)
  list(APPEND shipped_paths "lib/${name}")
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(NOTICE "${out}")
    message(FATAL_ERROR "failed (${rc}): ${command}")
  endif()
endfunction()

set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()

if(STEP STREQUAL "kit")
  file(REMOVE_RECURSE "${WORK}")
  run("${CMAKE_COMMAND}" --install "${OUTER_BUILD}" ${config_args} --component standin-kit --prefix "${WORK}/kit")

  run("${CMAKE_COMMAND}" --install "${OUTER_BUILD}" ${config_args} --prefix "${WORK}/tree-module")
  file(GLOB_RECURSE installed RELATIVE "${WORK}/tree-module" LIST_DIRECTORIES false "${WORK}/tree-module/*")
  set(expected lidMorph.mod "plug-ins/${MODULE_NAME}" ${shipped_paths})
  list(SORT installed)
  list(SORT expected)
  if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "a plain install holds '${installed}', expected '${expected}' (never the stand-in kit)")
  endif()
  check_shipped_libraries("${WORK}/tree-module/plug-ins/${MODULE_NAME}" "${SHIPPED_NAMES}" "${SHIPPED_FILES}"
                          "${READELF}")
  return()
endif()

# A kit whose headers need C++11 refuses a C++98 build when it is configured, saying why.
if(STEP STREQUAL "refuse98")
  set(dir "${WORK}/refuse98")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${dir}" -G "${GENERATOR}" "-DMAYA_LOCATION=${WORK}/kit"
                          -DLIDMORPH_BUILD_STANDIN=OFF -DLIDMORPH_PLUGIN_CXX_STANDARD=98
                          "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0 OR NOT out MATCHES "need C\\+\\+11")
    message(FATAL_ERROR "configuring C++98 against a kit of C++11 headers did not refuse it (${rc}):\n${out}")
  endif()
  return()
endif()

if(NOT STEP STREQUAL "plugin")
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()

set(kit "${WORK}/kit")
set(dir "${WORK}/cxx${STD}")
set(build "${dir}/build")
set(module_dir "${dir}/module")
file(REMOVE_RECURSE "${dir}")

# Every header of the kit compiles on its own in this standard, warnings as errors: what the
# plug-in includes now and what it may include next (a command's classes, the modifier ...).
if(NOT CXX_COMPILER MATCHES "(^|[/\\])cl(\\.exe)?$")
  file(GLOB kit_headers "${kit}/include/maya/*.h")
  file(MAKE_DIRECTORY "${dir}/headers")
  set(header_flags -std=c++${STD} -pedantic -Wall -Wextra)
  if(WERROR)
    list(APPEND header_flags -Werror)
  endif()
  foreach(header IN LISTS kit_headers)
    get_filename_component(name "${header}" NAME)
    file(WRITE "${dir}/headers/${name}.cpp" "#include <maya/${name}>\n#include <maya/${name}>\n")
    run("${CXX_COMPILER}" ${header_flags} -fsyntax-only "-I${kit}/include" "${dir}/headers/${name}.cpp")
  endforeach()
endif()

# Built like the in-tree module (compiler, flags, build type), differing only in the kit.
run("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" -G "${GENERATOR}"
    "-DMAYA_LOCATION=${kit}" -DLIDMORPH_BUILD_STANDIN=OFF "-DLIDMORPH_PLUGIN_CXX_STANDARD=${STD}"
    "-DCMAKE_BUILD_TYPE=${CONFIG}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_MODULE_LINKER_FLAGS=${MODULE_LINKER_FLAGS}" "-DLIDMORPH_WERROR=${WERROR}")

# A fallback to anything but the installed kit would make the rest meaningless.
file(STRINGS "${build}/CMakeCache.txt" found_include REGEX "^MAYA_INCLUDE_DIR:PATH=")
if(NOT found_include STREQUAL "MAYA_INCLUDE_DIR:PATH=${kit}/include")
  message(FATAL_ERROR "the out-of-tree build did not resolve the installed kit: '${found_include}'")
endif()

# SLEEF, too, is found by pkg-config, and is the library the in-tree module was linked with.
file(STRINGS "${build}/CMakeCache.txt" found_sleef REGEX "^pkgcfg_lib_SLEEF_sleef:FILEPATH=")
string(REGEX REPLACE "^[^=]*=" "" found_sleef "${found_sleef}")
if(NOT found_sleef OR NOT EXISTS "${found_sleef}")
  message(FATAL_ERROR "the out-of-tree build did not find SLEEF by pkg-config: '${found_sleef}'")
endif()
file(REAL_PATH "${found_sleef}" found_sleef)
string(REPLACE "|" ";" shipped_files "${SHIPPED_FILES}")
if(NOT found_sleef IN_LIST shipped_files)
  message(FATAL_ERROR "the out-of-tree build found SLEEF at ${found_sleef}, the in-tree one ships '${shipped_files}'")
endif()

cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
run("${CMAKE_COMMAND}" --build "${build}" ${config_args} --parallel ${jobs})
run("${CMAKE_COMMAND}" --install "${build}" ${config_args} --prefix "${module_dir}")

# The module folder holds the .mod file, the binary and the libraries it ships, nothing else.
file(GLOB_RECURSE installed RELATIVE "${module_dir}" LIST_DIRECTORIES false "${module_dir}/*")
set(expected lidMorph.mod "plug-ins/${MODULE_NAME}" ${shipped_paths})
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "module folder holds '${installed}', expected '${expected}'")
endif()
file(STRINGS "${kit}/include/maya/MTypes.h" version_line REGEX "#define[ \t]+MAYA_API_VERSION[ \t]+[0-9]+")
string(REGEX MATCH "[0-9][0-9][0-9][0-9]" release "${version_line}")
if(CMAKE_HOST_SYSTEM_NAME STREQUAL "Windows")
  set(platform win64)
elseif(CMAKE_HOST_SYSTEM_NAME STREQUAL "Darwin")
  set(platform mac)
else()
  set(platform linux)
endif()
file(READ "${module_dir}/lidMorph.mod" mod_text)
set(expected_mod "+ MAYAVERSION:${release} PLATFORM:${platform} lidMorph ${PROJECT_VERSION} ./\n")
if(NOT mod_text STREQUAL expected_mod)
  message(FATAL_ERROR "lidMorph.mod reads '${mod_text}', expected '${expected_mod}'")
endif()
set(module "${module_dir}/plug-ins/${MODULE_NAME}")
check_shipped_libraries("${module}" "${SHIPPED_NAMES}" "${SHIPPED_FILES}" "${READELF}")

# Built out of tree with the kit, the module keeps the in-tree build's flags: no fused multiply-add.
if(FMA_CHECK)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${OBJDUMP}" "-DMODULE=${module}" -P "${FMA_CHECK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the module built with the kit as C++${STD}: ${out}")
  endif()
endif()

# The symbols the application looks up, and nothing more, exactly as the in-tree module.
if(NM AND MODULE_NAME MATCHES "\\.so$")
  foreach(which module TREE_MODULE)
    execute_process(COMMAND "${NM}" -D --defined-only "${${which}}" RESULT_VARIABLE rc
                    OUTPUT_VARIABLE symbols ERROR_VARIABLE error)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "nm failed on ${${which}}: ${error}")
    endif()
    string(REGEX REPLACE "[^\n]* ([^ \n]+)\n" "\\1;" symbols "${symbols}")
    list(FILTER symbols EXCLUDE REGEX "^$")
    list(SORT symbols)
    set(exports_${which} "${symbols}")
  endforeach()
  if(NOT exports_module STREQUAL exports_TREE_MODULE)
    message(FATAL_ERROR "exports differ:\n  out of tree: ${exports_module}\n  in tree:     ${exports_TREE_MODULE}")
  endif()
endif()

if(NOT RUNNER)
  message(STATUS "the lidmorph runner is not built: the module was checked by its exports only")
  return()
endif()
if(NOT EXISTS "${SCENE}")
  message(FATAL_ERROR "no scene at '${SCENE}' (set LIDMORPH_INSTALL_TEST_SCENE)")
endif()
foreach(which module TREE_MODULE)
  run("${RUNNER}" run "${SCENE}" --out "${dir}/run-${which}" --plugin "${${which}}")
  file(READ "${dir}/run-${which}/report.json" report)
  # A report may name the module and its output folder; those differ by construction.
  string(REPLACE "${${which}}" "<plugin>" report "${report}")
  string(REPLACE "${dir}/run-${which}" "<out>" report "${report}")
  set(report_${which} "${report}")
  file(WRITE "${dir}/run-${which}/report.compared.json" "${report}")
endforeach()
if(NOT report_module STREQUAL report_TREE_MODULE)
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND "${DIFF}" -u "${dir}/run-TREE_MODULE/report.compared.json"
                    "${dir}/run-module/report.compared.json")
  endif()
  message(FATAL_ERROR "the module built against the kit reports differently from the in-tree one (${dir})")
endif()
