# The shared libraries an imported target links, as a module folder ships them: each resolved
# to the real file behind its symbolic links, and named by its SONAME, the name the loader
# looks for (libsleef.so -> libsleef.so.3.5.1, shipped as libsleef.so.3).
#
#   lidmorph_shipped_libraries(<imported target> <files var> <names var>)
#
# Static archives and libraries without a file behind them ship nothing. ELF platforms only.
function(lidmorph_shipped_libraries target files_var names_var)
  set(files)
  set(names)
  get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
  foreach(library IN LISTS libraries)
    if(NOT IS_ABSOLUTE "${library}" OR NOT library MATCHES "\\.so(\\.[0-9]+)*$")
      continue()
    endif()
    file(REAL_PATH "${library}" real)
    get_filename_component(name "${real}" NAME)
    if(CMAKE_OBJDUMP)
      execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${real}" OUTPUT_VARIABLE headers ERROR_QUIET
                      RESULT_VARIABLE rc)
      if(rc EQUAL 0 AND headers MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
        set(name "${CMAKE_MATCH_1}")
      endif()
    endif()
    list(APPEND files "${real}")
    list(APPEND names "${name}")
  endforeach()
  set(${files_var} "${files}" PARENT_SCOPE)
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()
