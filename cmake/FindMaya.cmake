# Finds the platform's developer kit.
#
#   MAYA_LOCATION    (cache or environment) the application install, or any folder laid out
#                    like a kit: include/maya/*.h and lib/ (on macOS the application's
#                    Contents folder, whose libraries sit in MacOS/).
#   DEVKIT_LOCATION  (cache or environment, optional) a developer kit unpacked apart from the
#                    application; its include/ and lib/ are searched first.
#
# Provides Maya_FOUND, MAYA_INCLUDE_DIR, MAYA_<lib>_LIBRARY, MAYA_API_VERSION (as in the
# headers: 201350, 20180000 ...), MAYA_VERSION (the application release: 2013, 2018 ...), the
# imported targets Maya::Foundation, Maya::OpenMaya, Maya::OpenMayaAnim (each carrying the
# headers, the platform's compile definitions and the libraries it depends on) and Maya::Maya
# (all three), and maya_plugin_file_name(<target>).
#
# A build that carries the stand-in platform (targets Foundation, OpenMaya, OpenMayaAnim) uses
# it whatever MAYA_LOCATION says: its runner and tests load the plug-in into that stand-in.

include(FindPackageHandleStandardArgs)

# The API version from the kit's version header.
function(_maya_read_api_version header out_var)
  set(version "")
  if(EXISTS "${header}")
    file(STRINGS "${header}" line REGEX "^[ \t]*#[ \t]*define[ \t]+MAYA_API_VERSION[ \t]+[0-9]+")
    if(line MATCHES "MAYA_API_VERSION[ \t]+([0-9]+)")
      set(version "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out_var} "${version}" PARENT_SCOPE)
endfunction()

if(TARGET Foundation AND TARGET OpenMaya AND TARGET OpenMayaAnim)
  if(MAYA_LOCATION OR DEVKIT_LOCATION OR DEFINED ENV{MAYA_LOCATION} OR DEFINED ENV{DEVKIT_LOCATION})
    message(STATUS "Maya: building against the stand-in in this tree; MAYA_LOCATION and DEVKIT_LOCATION are ignored")
  endif()
  # The headers that differ by the stand-in's generation (MTypes.h among them) are configured
  # into the build tree.
  get_target_property(MAYA_INCLUDE_DIR Foundation LIDHOST_GENERATED_INCLUDE_DIR)
  foreach(_maya_lib Foundation OpenMaya OpenMayaAnim)
    set(MAYA_${_maya_lib}_LIBRARY ${_maya_lib})
  endforeach()
  set(_maya_standin TRUE)
else()
  foreach(_maya_var MAYA_LOCATION DEVKIT_LOCATION)
    if(NOT ${_maya_var} AND DEFINED ENV{${_maya_var}})
      file(TO_CMAKE_PATH "$ENV{${_maya_var}}" ${_maya_var})
    endif()
  endforeach()
  set(MAYA_LOCATION "${MAYA_LOCATION}" CACHE PATH "Application install of the platform, or a folder laid out like its kit")
  set(DEVKIT_LOCATION "${DEVKIT_LOCATION}" CACHE PATH "Developer kit of the platform, when unpacked apart from the application")

  # Found paths are cached; a different location must search again, not keep the old kit.
  if(NOT "${MAYA_LOCATION}|${DEVKIT_LOCATION}" STREQUAL "${_MAYA_SEARCHED_LOCATION}")
    unset(MAYA_INCLUDE_DIR CACHE)
    foreach(_maya_lib Foundation OpenMaya OpenMayaAnim)
      unset(MAYA_${_maya_lib}_LIBRARY CACHE)
    endforeach()
    set(_MAYA_SEARCHED_LOCATION "${MAYA_LOCATION}|${DEVKIT_LOCATION}" CACHE INTERNAL "")
  endif()

  set(_maya_roots)
  foreach(_maya_root "${DEVKIT_LOCATION}" "${MAYA_LOCATION}")
    if(_maya_root)
      list(APPEND _maya_roots "${_maya_root}")
    endif()
  endforeach()
  set(_maya_lib_suffixes lib)
  if(APPLE)
    list(APPEND _maya_lib_suffixes MacOS)
  endif()

  if(_maya_roots)
    find_path(MAYA_INCLUDE_DIR maya/MFnPlugin.h PATHS ${_maya_roots} PATH_SUFFIXES include NO_DEFAULT_PATH
              DOC "Folder holding the platform's maya/*.h headers")
    foreach(_maya_lib Foundation OpenMaya OpenMayaAnim)
      find_library(MAYA_${_maya_lib}_LIBRARY ${_maya_lib} PATHS ${_maya_roots}
                   PATH_SUFFIXES ${_maya_lib_suffixes} NO_DEFAULT_PATH DOC "The platform's ${_maya_lib} library")
    endforeach()
  endif()
  set(_maya_standin FALSE)
endif()

set(MAYA_API_VERSION "")
set(MAYA_VERSION "")
if(MAYA_INCLUDE_DIR)
  _maya_read_api_version("${MAYA_INCLUDE_DIR}/maya/MTypes.h" MAYA_API_VERSION)
  if(MAYA_API_VERSION)
    # The release year leads both the six-digit and the eight-digit form.
    string(SUBSTRING "${MAYA_API_VERSION}" 0 4 MAYA_VERSION)
  endif()
endif()

if(_maya_standin)
  find_package_handle_standard_args(Maya REQUIRED_VARS MAYA_INCLUDE_DIR MAYA_API_VERSION
                                    VERSION_VAR MAYA_API_VERSION)
else()
  find_package_handle_standard_args(Maya
    REQUIRED_VARS MAYA_INCLUDE_DIR MAYA_Foundation_LIBRARY MAYA_OpenMaya_LIBRARY MAYA_OpenMayaAnim_LIBRARY
                  MAYA_API_VERSION
    VERSION_VAR MAYA_API_VERSION
    REASON_FAILURE_MESSAGE "Set MAYA_LOCATION to the application install (or DEVKIT_LOCATION to its developer kit): include/maya/MFnPlugin.h and the Foundation, OpenMaya and OpenMayaAnim libraries must be found there.")
endif()

if(Maya_FOUND AND NOT TARGET Maya::Maya)
  # The definitions the platform's headers test, per OS.
  if(WIN32)
    set(_maya_defs NT_PLUGIN REQUIRE_IOSTREAM _BOOL)
  elseif(APPLE)
    set(_maya_defs MAC_PLUGIN OSMac_ OSMac_MachO_ REQUIRE_IOSTREAM _BOOL)
  else()
    set(_maya_defs LINUX LINUX_64 UNIX _BOOL FUNCPROTO _GNU_SOURCE REQUIRE_IOSTREAM Bits64_)
  endif()

  # Each library brings the one it is built on, as the platform's own are linked.
  set(_maya_base_Foundation "")
  set(_maya_base_OpenMaya Maya::Foundation)
  set(_maya_base_OpenMayaAnim Maya::OpenMaya)
  foreach(_maya_lib Foundation OpenMaya OpenMayaAnim)
    if(_maya_standin)
      add_library(Maya::${_maya_lib} INTERFACE IMPORTED)
      set_property(TARGET Maya::${_maya_lib} PROPERTY INTERFACE_LINK_LIBRARIES ${_maya_lib} ${_maya_base_${_maya_lib}})
    else()
      add_library(Maya::${_maya_lib} UNKNOWN IMPORTED)
      set_target_properties(Maya::${_maya_lib} PROPERTIES
        IMPORTED_LOCATION "${MAYA_${_maya_lib}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${MAYA_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${_maya_base_${_maya_lib}}")
    endif()
  endforeach()
  set_property(TARGET Maya::Foundation PROPERTY INTERFACE_COMPILE_DEFINITIONS ${_maya_defs})

  add_library(Maya::Maya INTERFACE IMPORTED)
  set_property(TARGET Maya::Maya PROPERTY INTERFACE_LINK_LIBRARIES Maya::OpenMayaAnim Maya::OpenMaya Maya::Foundation)
endif()

# Names a plug-in target as the platform loads it: no prefix, the platform's extension; on
# Windows the two entry points are exported by their undecorated names.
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
