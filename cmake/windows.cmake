# Windows builds: the system libraries of the Windows platform layer, and, for cross builds, the
# header-only forms of the JSON and text-formatting libraries (the build machine's compiled fmt
# and its /usr/include cannot be used by the cross compiler).
if(NOT WIN32)
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  # Only the two libraries' own header folders, never the whole of /usr/include.
  set(_hx_headers ${CMAKE_BINARY_DIR}/mingw-headers)
  set(_hx_configs ${CMAKE_BINARY_DIR}/mingw-packages)
  file(MAKE_DIRECTORY ${_hx_headers} ${_hx_configs})
  # Package searches are confined to the target's root: make these configurations part of it.
  list(APPEND CMAKE_FIND_ROOT_PATH ${_hx_configs})
  foreach(lib nlohmann fmt)
    if(NOT EXISTS /usr/include/${lib})
      message(FATAL_ERROR "/usr/include/${lib} is missing: install the packages of scripts/packages/core.txt")
    endif()
    file(CREATE_LINK /usr/include/${lib} ${_hx_headers}/${lib} SYMBOLIC)
  endforeach()

  set(_hx_nl "")
  foreach(f /usr/include/nlohmann/json.hpp /usr/include/nlohmann/detail/abi_macros.hpp)
    if(EXISTS ${f})
      file(STRINGS ${f} _hx_lines REGEX "#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) ")
      string(APPEND _hx_nl "${_hx_lines};")
    endif()
  endforeach()
  string(REGEX REPLACE ".*MAJOR ([0-9]+).*MINOR ([0-9]+).*PATCH ([0-9]+).*" "\\1.\\2.\\3" _hx_nl_version "${_hx_nl}")
  file(STRINGS /usr/include/fmt/core.h _hx_fmt REGEX "#define FMT_VERSION ")
  string(REGEX REPLACE ".*FMT_VERSION ([0-9]+).*" "\\1" _hx_fmt_num "${_hx_fmt}")
  math(EXPR _hx_fmt_major "${_hx_fmt_num} / 10000")
  math(EXPR _hx_fmt_minor "${_hx_fmt_num} / 100 % 100")
  math(EXPR _hx_fmt_patch "${_hx_fmt_num} % 100")

  function(_hx_header_package name version target defs)
    file(WRITE ${_hx_configs}/${name}/${name}Config.cmake
      "if(NOT TARGET ${target})\n"
      "  add_library(${target} INTERFACE IMPORTED)\n"
      "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${_hx_headers}\"\n"
      "    INTERFACE_COMPILE_DEFINITIONS \"${defs}\")\n"
      "endif()\n")
    file(WRITE ${_hx_configs}/${name}/${name}ConfigVersion.cmake
      "set(PACKAGE_VERSION ${version})\n"
      "if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)\n"
      "  set(PACKAGE_VERSION_COMPATIBLE FALSE)\n"
      "else()\n"
      "  set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
      "endif()\n")
    set(${name}_DIR ${_hx_configs}/${name} CACHE PATH "" FORCE)
  endfunction()
  if(NOT _hx_nl_version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "cannot read the version of /usr/include/nlohmann")
  endif()
  _hx_header_package(nlohmann_json "${_hx_nl_version}" nlohmann_json::nlohmann_json "")
  _hx_header_package(fmt "${_hx_fmt_major}.${_hx_fmt_minor}.${_hx_fmt_patch}" fmt::fmt "FMT_HEADER_ONLY=1")
endif()

# The platform layer's system libraries, linked once the core library exists; and the UTF-8
# manifest in every executable, so that arguments and narrow texts are UTF-8 as on Linux.
enable_language(RC)
set(_hx_manifest_rc ${CMAKE_BINARY_DIR}/app-manifest.rc)
# Written only when it changes, so that configuring again relinks nothing.
file(CONFIGURE OUTPUT ${_hx_manifest_rc} CONTENT
  "#include <winuser.h>\nCREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${CMAKE_SOURCE_DIR}/src/platform/windows/app.manifest\"\n")
set_property(SOURCE ${_hx_manifest_rc} APPEND PROPERTY OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/windows/app.manifest)
function(_hx_windows_targets)
  target_link_libraries(halvex_core PUBLIC ole32 oleaut32 wbemuuid winhttp psapi uuid ws2_32 shell32)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${t} PRIVATE ${_hx_manifest_rc})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL _hx_windows_targets)
