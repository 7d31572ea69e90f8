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
#   ondavel_backend(<name> LIBRARY <target> ENTRY desktop
#                   HEADER <header> FACTORY <function> LOADED)
# A desktop backend LOADED is built as a module of its own,
# ondavel-backend-<name>.so in lib/ondavel/ beside the program's bin/, which
# the program loads only when it comes to try it (platform/loaded_backend.h):
# a window shown by an earlier backend of the list never maps the libraries
# it links.
#   ondavel_backend(<name> LIBRARY <target> ENTRY page)
# A page backend is driven by the browser's page: its module's entry is
# app/web_main.cpp.
function(ondavel_backend name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "LOADED" "LIBRARY;ENTRY;HEADER;FACTORY" "")
  if(arg_ENTRY STREQUAL "desktop")
    if(NOT arg_HEADER OR NOT arg_FACTORY)
      message(FATAL_ERROR "backend ${name}: a desktop backend names its HEADER and FACTORY")
    endif()
    set_property(GLOBAL APPEND PROPERTY ondavel_desktop_backends ${name})
    if(arg_LOADED AND WIN32)
      message(FATAL_ERROR "backend ${name}: a module loaded at run time is for Linux only")
    endif()
    set_property(GLOBAL PROPERTY ondavel_backend_${name}
                 "${arg_LIBRARY}" "${arg_HEADER}" "${arg_FACTORY}" "${arg_LOADED}")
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
  set(modules "")
  foreach(name IN LISTS names)
    get_property(backend GLOBAL PROPERTY ondavel_backend_${name})
    list(GET backend 0 library)
    list(GET backend 1 header)
    list(GET backend 2 factory)
    list(GET backend 3 loaded)
    if(loaded)
      ondavel_backend_module(${name} ${library} ${header} ${factory})
      list(APPEND modules ondavel-backend-${name})
      string(APPEND calls "  backends.push_back(LoadBackend(\"${name}\"));\n")
      set(includes_loader "#include \"platform/loaded_backend.h\"\n")
    else()
      string(APPEND includes "#include \"${header}\"\n")
      string(APPEND calls "  backends.push_back(${factory}());\n")
      list(APPEND libraries ${library})
    endif()
  endforeach()
  string(APPEND includes "${includes_loader}")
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
  if(modules)
    # The loader, and the modules built with the program that loads them.
    target_sources(ondavel_backends PRIVATE ${PROJECT_SOURCE_DIR}/platform/loaded_backend.cpp)
    target_link_libraries(ondavel_backends PUBLIC ${CMAKE_DL_LIBS})
    add_dependencies(ondavel_backends ${modules})
  endif()
endfunction()

# The module of a LOADED backend: its library and what it stands on, linked
# whole into ondavel-backend-<name>.so, which exports nothing but the entry
# the loader looks for (ondavel_make_backend), so that its copy of the
# platform core never meets the program's.
function(ondavel_backend_module name library header factory)
  set(entry ${CMAKE_BINARY_DIR}/generated/backend_module_${name}.cpp)
  file(CONFIGURE OUTPUT ${entry} CONTENT [[
// Written by the build (cmake/backends.cmake): the entry of the @name@
// backend's module, which platform/loaded_backend.cpp looks for.
#include "@header@"

extern "C" __attribute__((visibility("default"))) ondavel::TBackend* ondavel_make_backend() {
  return ondavel::@factory@().release();
}
]] @ONLY)
  set(module ondavel-backend-${name})
  add_library(${module} MODULE ${entry})
  target_link_libraries(${module} PRIVATE ${library})
  target_link_options(${module} PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(${module} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/ondavel)
  # Linked into a shared object: position-independent code.
  set_target_properties(${library} ondavel_platform PROPERTIES POSITION_INDEPENDENT_CODE ON)
  install(TARGETS ${module} LIBRARY DESTINATION lib/ondavel)
endfunction()
