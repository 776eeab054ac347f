# The desktop window, serve mode and the interface files compiled into `halvex`.
#
# The interface is built with npm when ui/ has its packages, else ui/dist is used as it is, else a
# small page of our own says the interface is not built, so the back end never needs npm. Every
# file goes into a generated path-keyed table (src/app/assets.h) as it is and, where it pays,
# brotli- and gzip-compressed once at build time: the program itself links no compression library,
# so the Windows build serves the same table.

# --- Build step (cmake -P cmake/app.cmake): build the interface if we can, then embed it. ---
if(CMAKE_SCRIPT_MODE_FILE)
  set(source "")
  if(EXISTS "${UI_DIR}/package.json" AND EXISTS "${UI_DIR}/node_modules" AND NPM)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "VITE_UPDATE_ORIGIN=${ORIGIN}" "VITE_PRO_SETTINGS_HOST=${PRO_HOST}"
              ${NPM} run --silent build -- --outDir "${OUT_DIR}" --emptyOutDir --logLevel warn
      WORKING_DIRECTORY "${UI_DIR}"
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the interface build (npm run build in ${UI_DIR}) failed")
    endif()
    set(source "${OUT_DIR}")
  elseif(EXISTS "${UI_DIR}/dist/index.html")
    set(source "${UI_DIR}/dist")
  endif()
  if(source)
    set(kind built)
  else()
    set(source "${FALLBACK_DIR}")
    set(kind fallback)
  endif()
  execute_process(COMMAND "${EMBED}" "${OUT_CPP}" "${source}" ${kind} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "embedding the interface from ${source} failed")
  endif()
  file(TOUCH "${STAMP}")
  return()
endif()

# --- Configure ---
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(HALVEX_WEBKIT IMPORTED_TARGET webkitgtk-6.0 gtk4 x11 fontconfig)
endif()
find_program(HALVEX_NPM npm)

set(HALVEX_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(HALVEX_APP_GEN ${CMAKE_BINARY_DIR}/app-generated)

# The embedder runs on the build machine, so a cross build makes it with the build machine's own
# compiler and libraries.
if(CMAKE_CROSSCOMPILING)
  find_program(HALVEX_HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(HALVEX_EMBED_TOOL ${CMAKE_BINARY_DIR}/host/embed_assets)
  add_custom_command(
    OUTPUT ${HALVEX_EMBED_TOOL}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${HALVEX_HOST_CXX} -std=c++20 -O2 ${CMAKE_SOURCE_DIR}/src/app/embed/embed_assets.cpp
            -o ${HALVEX_EMBED_TOOL} -lbrotlienc -lz
    DEPENDS ${CMAKE_SOURCE_DIR}/src/app/embed/embed_assets.cpp
    COMMENT "Building the interface embedder for the build machine" VERBATIM)
  add_custom_target(halvex_embed_assets DEPENDS ${HALVEX_EMBED_TOOL})
else()
  pkg_check_modules(HALVEX_PACKERS REQUIRED IMPORTED_TARGET libbrotlienc zlib)
  add_executable(halvex_embed_assets src/app/embed/embed_assets.cpp)
  target_link_libraries(halvex_embed_assets PRIVATE PkgConfig::HALVEX_PACKERS)
  set(HALVEX_EMBED_TOOL $<TARGET_FILE:halvex_embed_assets>)
endif()

# What the interface build reads; with packages installed the table follows the sources, without
# them it follows a prebuilt ui/dist (never both: the build writes outside ui/).
file(GLOB_RECURSE HALVEX_UI_INPUTS CONFIGURE_DEPENDS
  ${HALVEX_UI_DIR}/src/* ${HALVEX_UI_DIR}/public/*
  ${HALVEX_UI_DIR}/index.html ${HALVEX_UI_DIR}/package.json ${HALVEX_UI_DIR}/package-lock.json
  ${HALVEX_UI_DIR}/*.config.* ${HALVEX_UI_DIR}/tsconfig*.json)
file(GLOB HALVEX_UI_PACKAGES CONFIGURE_DEPENDS ${HALVEX_UI_DIR}/node_modules/.package-lock.json)
if(NOT HALVEX_UI_PACKAGES)
  file(GLOB_RECURSE HALVEX_UI_INPUTS CONFIGURE_DEPENDS ${HALVEX_UI_DIR}/dist/*)
endif()
file(GLOB HALVEX_UI_FALLBACK CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/fallback/*)

# One interface table plus the page policy for one update origin: an object library.
function(halvex_interface_variant name origin)
  set(out ${HALVEX_APP_GEN}/${name})
  add_custom_command(
    OUTPUT ${out}/embed.stamp
    BYPRODUCTS ${out}/assets_data.cpp
    COMMAND ${CMAKE_COMMAND}
            -DUI_DIR=${HALVEX_UI_DIR} -DOUT_DIR=${out}/ui-dist -DORIGIN=${origin} -DPRO_HOST=${HALVEX_PRO_SETTINGS_HOST} -DNPM=${HALVEX_NPM}
            -DEMBED=${HALVEX_EMBED_TOOL} -DOUT_CPP=${out}/assets_data.cpp
            -DFALLBACK_DIR=${CMAKE_SOURCE_DIR}/src/app/fallback -DSTAMP=${out}/embed.stamp
            -P ${CMAKE_SOURCE_DIR}/cmake/app.cmake
    DEPENDS halvex_embed_assets ${HALVEX_UI_INPUTS} ${HALVEX_UI_FALLBACK} ${CMAKE_SOURCE_DIR}/cmake/app.cmake
    COMMENT "Building and embedding the interface (${name})"
    VERBATIM USES_TERMINAL)
  add_library(${name} OBJECT ${out}/assets_data.cpp ${out}/embed.stamp src/app/page_policy.cpp)
  target_link_libraries(${name} PRIVATE halvex_core)
  target_compile_definitions(${name} PRIVATE HALVEX_PAGE_UPDATE_ORIGIN="${origin}")
endfunction()

halvex_interface_variant(halvex_interface "${HALVEX_UPDATE_ORIGIN}")

# Serve mode (our own HTTP server) and the table lookup; the desktop window stays in the executable
# so that tests and serve need no GTK.
add_library(halvex_app STATIC src/app/assets.cpp src/app/font_stack.cpp src/app/http_server.cpp src/app/serve.cpp
                              src/app/win/browser_choice.cpp)
target_link_libraries(halvex_app PUBLIC halvex_cli)
if(WIN32)
  target_sources(halvex_app PRIVATE src/app/win/session_window.cpp)
  target_link_libraries(halvex_app PUBLIC ws2_32 bcrypt)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(halvex_app PRIVATE -Wall -Wextra)
endif()

# The Windows front doors: halvex.exe (the window, the installed browser's application window, and
# serve mode, without a console beside them) and halvex-cli.exe (call, batch and commands print
# where they were typed).
if(WIN32)
  add_executable(halvex-cli src/app/main.cpp)
  foreach(t halvex halvex-cli)
    target_sources(${t} PRIVATE src/app/win/window.cpp src/app/win/native_calls.cpp)
    target_link_libraries(${t} PRIVATE halvex_cli halvex_app halvex_interface shlwapi shell32 ole32 uuid)
    set(HALVEX_RC_NAME ${t})
    if(t STREQUAL "halvex")
      set(HALVEX_RC_DESCRIPTION "Halvex")
    else()
      set(HALVEX_RC_DESCRIPTION "Halvex command line")
    endif()
    configure_file(${CMAKE_SOURCE_DIR}/src/app/win/version.rc.in ${HALVEX_APP_GEN}/${t}-version.rc @ONLY)
    target_sources(${t} PRIVATE ${HALVEX_APP_GEN}/${t}-version.rc)
  endforeach()
  return()
endif()

# The front doors of one interface variant. `target` is the light program (command line and serve
# mode) and links neither the toolkit nor the web engine; plain `target` replaces itself with
# `target`-window, the window's own program beside it (src/app/front_door_programs.cpp).
function(halvex_link_front_doors target interface)
  set_property(TARGET ${target} PROPERTY SOURCES
    ${CMAKE_SOURCE_DIR}/src/app/main.cpp ${CMAKE_SOURCE_DIR}/src/app/front_door_programs.cpp)
  target_link_libraries(${target} PRIVATE halvex_app ${interface})
  # Libraries nothing in the program calls are not loaded at every start.
  target_link_options(${target} PRIVATE -Wl,--as-needed)
  if(HALVEX_WEBKIT_FOUND)
    set(hidden "")
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(excluded)
      set(hidden EXCLUDE_FROM_ALL)
    endif()
    add_executable(${target}-window ${hidden} ${CMAKE_SOURCE_DIR}/src/app/door_main.cpp
                   ${CMAKE_SOURCE_DIR}/src/app/desktop.cpp)
    target_link_libraries(${target}-window PRIVATE halvex_app ${interface} PkgConfig::HALVEX_WEBKIT)
    target_compile_definitions(${target}-window PRIVATE HALVEX_HAVE_WEBKIT=1)
    add_dependencies(${target} ${target}-window)
  endif()
endfunction()
halvex_link_front_doors(halvex halvex_interface)
if(NOT HALVEX_WEBKIT_FOUND)
  message(STATUS "webkitgtk-6.0 not found: halvex is built without the desktop window (serve still works)")
endif()

# The end-to-end suite's binary: the same program, its update origin set to the suite's local
# update server (the origin is a build setting baked into the page and its policy).
set(HALVEX_E2E_UPDATE_ORIGIN "http://127.0.0.1:47615" CACHE STRING "Update origin of the end-to-end binary")
halvex_interface_variant(halvex_interface_e2e "${HALVEX_E2E_UPDATE_ORIGIN}")
add_executable(halvex_e2e EXCLUDE_FROM_ALL src/app/main.cpp)
target_link_libraries(halvex_e2e PRIVATE halvex_cli)
halvex_link_front_doors(halvex_e2e halvex_interface_e2e)

# tests/app runs the server in-process; its target is made after this file, so link it at the end.
function(halvex_link_app_tests)
  if(TARGET test_app)
    target_link_libraries(test_app PRIVATE halvex_app halvex_interface)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL halvex_link_app_tests)

# The desktop benchmark's floor: a bare WebKitGTK window (bench/desktop/run).
if(HALVEX_WEBKIT_FOUND)
  add_executable(halvex_desktop_floor EXCLUDE_FROM_ALL bench/desktop/floor.cpp)
  target_link_libraries(halvex_desktop_floor PRIVATE PkgConfig::HALVEX_WEBKIT)
endif()
