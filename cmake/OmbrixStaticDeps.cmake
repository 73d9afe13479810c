# System libraries linked from their static archives into a tool whose
# start-up time matters (ombrix-cli starts once per command: the dynamic
# loader's work for some twenty shared libraries, their relocations and page
# faults, was most of an empty script's run).
#
# ombrix_dependency(NAME SHARED <items...> STATIC <archive names...> [SYSTEM <items...>])
#   Makes ombrix::dep::NAME, which every module links in place of the
#   package's own targets. It gives the SHARED items (imported targets or
#   paths) to every executable, and to one whose OMBRIX_STATIC_DEPS property
#   is on the archives lib<name>.a in the order given (each before what it
#   needs) followed by the SYSTEM items (libdl and the like). When any
#   archive is missing the shared items serve everywhere.
#
# ombrix_link_dependencies_statically(TARGET)
#   Turns the property on for an executable, with libstdc++ and libgcc
#   linked statically too. Sanitizer builds keep the shared libraries (the
#   sanitizer runtime intercepts the shared C++ runtime).
function(ombrix_dependency name)
  cmake_parse_arguments(D "" "" "SHARED;STATIC;SYSTEM" ${ARGN})
  set(archives)
  foreach(lib IN LISTS D_STATIC)
    find_library(OMBRIX_STATIC_${lib} NAMES lib${lib}.a)
    if(NOT OMBRIX_STATIC_${lib})
      message(STATUS "No static archive of ${lib}: ${name} links its shared library everywhere")
      set(archives)
      break()
    endif()
    list(APPEND archives ${OMBRIX_STATIC_${lib}})
  endforeach()
  add_library(ombrix_dep_${name} INTERFACE)
  add_library(ombrix::dep::${name} ALIAS ombrix_dep_${name})
  if(NOT archives)
    target_link_libraries(ombrix_dep_${name} INTERFACE ${D_SHARED})
    return()
  endif()
  set(on "$<BOOL:$<TARGET_PROPERTY:OMBRIX_STATIC_DEPS>>")
  set_property(TARGET ombrix_dep_${name} PROPERTY INTERFACE_LINK_LIBRARIES
    "$<$<NOT:${on}>:${D_SHARED}>" "$<${on}:${archives};${D_SYSTEM}>")
endfunction()

function(ombrix_link_dependencies_statically target)
  if(OMBRIX_SANITIZE)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY OMBRIX_STATIC_DEPS ON)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
endfunction()
