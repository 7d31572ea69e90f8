# The window backends: a folder each under platform/backends/, with its own
# CMakeLists.txt, its tests in tests/<name>/ and its benchmarks in
# bench/<name>/ where it has any. ONDAVEL_BACKENDS, which the presets set, is
# the one list of the backends a build has, in the order the program tries
# them: the first whose Open does not decline runs the window
# (platform/backend_list.h). The in-memory backend (offscreen) is in every
# build, for ondavel-render, the tests and the benchmarks, and is never tried
# by the program.
set(ONDAVEL_BACKENDS "wayland;sdl" CACHE STRING
    "The window backends to build, in the order the program tries them (folders of platform/backends/)")

# Called from a backend's CMakeLists.txt, once its library is made:
#   ondavel_backend(<name> LIBRARY <target> ENTRY desktop
#                   HEADER <header> FACTORY <function>)
# A desktop backend is run by the program's main (app/main.cpp) through the
# generated list: HEADER declares FACTORY, a std::unique_ptr<TBackend>()
# in namespace ondavel.
#   ondavel_backend(<name> LIBRARY <target> ENTRY page)
# A page backend is driven by the browser's page: its module's entry is
# app/web_main.cpp.
function(ondavel_backend name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY;ENTRY;HEADER;FACTORY" "")
  if(arg_ENTRY STREQUAL "desktop")
    if(NOT arg_HEADER OR NOT arg_FACTORY)
      message(FATAL_ERROR "backend ${name}: a desktop backend names its HEADER and FACTORY")
    endif()
    set_property(GLOBAL APPEND PROPERTY ondavel_desktop_backends ${name})
    set_property(GLOBAL PROPERTY ondavel_backend_${name}
                 "${arg_LIBRARY}" "${arg_HEADER}" "${arg_FACTORY}")
  elseif(arg_ENTRY STREQUAL "page")
    get_property(page GLOBAL PROPERTY ondavel_page_backend)
    if(page)
      message(FATAL_ERROR "backend ${name}: ${page} is already the page's backend")
    endif()
    set_property(GLOBAL PROPERTY ondavel_page_backend ${arg_LIBRARY})
  else()
    message(FATAL_ERROR "backend ${name}: ENTRY is desktop or page, not '${arg_ENTRY}'")
  endif()
endfunction()

# The library ondavel_backends: MakeBackends() over the desktop backends, in
# the list's order (platform/backend_list.h).
function(ondavel_write_backend_list)
  get_property(names GLOBAL PROPERTY ondavel_desktop_backends)
  set(includes "")
  set(calls "")
  set(libraries "")
  foreach(name IN LISTS names)
    get_property(backend GLOBAL PROPERTY ondavel_backend_${name})
    list(GET backend 0 library)
    list(GET backend 1 header)
    list(GET backend 2 factory)
    string(APPEND includes "#include \"${header}\"\n")
    string(APPEND calls "  backends.push_back(${factory}());\n")
    list(APPEND libraries ${library})
  endforeach()
  set(file ${CMAKE_BINARY_DIR}/generated/backend_list.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT [[
// Written by the build (cmake/backends.cmake) from ONDAVEL_BACKENDS.
#include "platform/backend_list.h"

@includes@
namespace ondavel {

std::vector<std::unique_ptr<TBackend>> MakeBackends() {
  std::vector<std::unique_ptr<TBackend>> backends;
@calls@  return backends;
}

}  // namespace ondavel
]] @ONLY)
  add_library(ondavel_backends STATIC ${file})
  target_link_libraries(ondavel_backends PUBLIC ondavel_platform ${libraries})
endfunction()
