# One test executable per folder of tests/ (tests/platform/<os> each its own), discovered by CTest.
# Which folders build where is written in tests/README.md.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(HALVEX_GTEST gtest gmock gtest_main)
else()
  find_package(GTest REQUIRED)
  set(HALVEX_GTEST GTest::gtest GTest::gmock GTest::gtest_main)
endif()
include(GoogleTest)

if(WIN32)
  set(HALVEX_HOST_OS windows)
else()
  set(HALVEX_HOST_OS linux)
endif()

file(GLOB HALVEX_TEST_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/* ${CMAKE_SOURCE_DIR}/tests/platform/*)
foreach(dir ${HALVEX_TEST_DIRS})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" area ${rel})
  # A platform's own layer is tested only on that platform; the simulated one everywhere.
  if(rel MATCHES "^platform/(.*)$" AND NOT CMAKE_MATCH_1 STREQUAL "sim" AND NOT CMAKE_MATCH_1 STREQUAL HALVEX_HOST_OS)
    continue()
  endif()
  # tests/app drives the server with a Linux HTTP client and processes; Windows runs its own checks.
  if(WIN32 AND rel STREQUAL "app")
    continue()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_support.cpp)
  if(NOT sources)
    continue()
  endif()
  add_executable(test_${area} ${sources})
  target_link_libraries(test_${area} PRIVATE halvex_cli ${HALVEX_GTEST})
  target_include_directories(test_${area} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${area} PRIVATE HALVEX_BINARY="$<TARGET_FILE:halvex>"
                             HALVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(test_${area} halvex)
  gtest_discover_tests(test_${area} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endforeach()

# The window test's stand-in for a Chromium-based browser (scripts/test.d/40-windows registers it).
if(WIN32)
  add_executable(stand_in_browser tests/platform/windows/stand_in_browser.cpp)
  target_link_libraries(stand_in_browser PRIVATE winhttp)
  target_link_options(stand_in_browser PRIVATE -municode)
endif()

# A stand-in for the NVIDIA management library, exporting the few functions the platforms load at
# run time (tests/platform/{linux,windows}/nvml_test.cpp).
foreach(platform_test test_platform_linux test_platform_windows)
  if(TARGET ${platform_test})
    add_library(nvml_standin SHARED ${CMAKE_SOURCE_DIR}/tests/common/nvml_standin.cpp)
    if(WIN32)
      target_link_options(nvml_standin PRIVATE -static)
    endif()
    target_compile_definitions(${platform_test} PRIVATE HALVEX_NVML_STANDIN="$<TARGET_FILE:nvml_standin>")
    add_dependencies(${platform_test} nvml_standin)
  endif()
endforeach()
