# Finds the platform's developer kit and provides the imported target Maya::Maya
# (OpenMaya, OpenMayaAnim, Foundation) plus maya_plugin_file_name().
#
# MAYA_LOCATION (cache or environment) names a developer kit or an application install
# holding include/maya and lib. Without it, the stand-in platform built in this tree is used.

if(NOT MAYA_LOCATION AND DEFINED ENV{MAYA_LOCATION})
  set(MAYA_LOCATION "$ENV{MAYA_LOCATION}")
endif()
set(MAYA_LOCATION "${MAYA_LOCATION}" CACHE PATH "Developer kit or application folder of the platform")

if(MAYA_LOCATION)
  find_path(MAYA_INCLUDE_DIR maya/MFnPlugin.h PATHS "${MAYA_LOCATION}/include" NO_DEFAULT_PATH)
  foreach(_maya_lib Foundation OpenMaya OpenMayaAnim)
    find_library(MAYA_${_maya_lib}_LIBRARY ${_maya_lib} PATHS "${MAYA_LOCATION}/lib" NO_DEFAULT_PATH)
    list(APPEND _maya_required MAYA_${_maya_lib}_LIBRARY)
  endforeach()
  if(MAYA_INCLUDE_DIR AND EXISTS "${MAYA_INCLUDE_DIR}/maya/MTypes.h")
    file(STRINGS "${MAYA_INCLUDE_DIR}/maya/MTypes.h" _maya_version_line REGEX "#define[ \t]+MAYA_API_VERSION[ \t]+[0-9]+")
    string(REGEX MATCH "[0-9]+" MAYA_API_VERSION "${_maya_version_line}")
  endif()
  include(FindPackageHandleStandardArgs)
  find_package_handle_standard_args(Maya REQUIRED_VARS MAYA_INCLUDE_DIR ${_maya_required} MAYA_API_VERSION
                                    VERSION_VAR MAYA_API_VERSION)
  if(Maya_FOUND AND NOT TARGET Maya::Maya)
    add_library(Maya::Maya INTERFACE IMPORTED)
    target_include_directories(Maya::Maya INTERFACE "${MAYA_INCLUDE_DIR}")
    target_link_libraries(Maya::Maya INTERFACE ${MAYA_OpenMayaAnim_LIBRARY} ${MAYA_OpenMaya_LIBRARY}
                                               ${MAYA_Foundation_LIBRARY})
  endif()
elseif(TARGET OpenMaya AND TARGET OpenMayaAnim AND TARGET Foundation)
  # The stand-in in this build tree.
  file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../host/include/maya/MTypes.h" _maya_version_line
       REGEX "#define[ \t]+MAYA_API_VERSION[ \t]+[0-9]+")
  string(REGEX MATCH "[0-9]+" MAYA_API_VERSION "${_maya_version_line}")
  set(Maya_FOUND TRUE)
  if(NOT TARGET Maya::Maya)
    add_library(Maya::Maya INTERFACE IMPORTED)
    target_link_libraries(Maya::Maya INTERFACE OpenMayaAnim OpenMaya Foundation)
  endif()
else()
  set(Maya_FOUND FALSE)
  if(Maya_FIND_REQUIRED)
    message(FATAL_ERROR "Maya developer kit not found: set MAYA_LOCATION")
  endif()
endif()

if(Maya_FOUND)
  # The platform's compile definitions per OS.
  if(WIN32)
    set(_maya_defs NT_PLUGIN REQUIRE_IOSTREAM _BOOL)
  elseif(APPLE)
    set(_maya_defs MAC_PLUGIN OSMac_ OSMac_MachO_ REQUIRE_IOSTREAM _BOOL)
  else()
    set(_maya_defs LINUX LINUX_64 UNIX _BOOL FUNCPROTO _GNU_SOURCE REQUIRE_IOSTREAM Bits64_)
  endif()
  set_property(TARGET Maya::Maya APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS ${_maya_defs})
endif()

# Names a plug-in target like the platform expects: no prefix, the platform's extension.
function(maya_plugin_file_name target)
  set_target_properties(${target} PROPERTIES PREFIX "")
  if(WIN32)
    set_target_properties(${target} PROPERTIES SUFFIX ".mll")
    target_link_options(${target} PRIVATE "/export:initializePlugin" "/export:uninitializePlugin")
  elseif(APPLE)
    set_target_properties(${target} PROPERTIES SUFFIX ".bundle")
  else()
    set_target_properties(${target} PROPERTIES SUFFIX ".so")
  endif()
endfunction()
