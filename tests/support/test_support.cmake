# SPDX-License-Identifier: GPL-2.0-or-later
# What tests and benchmarks share, in one library: files built byte by byte,
# the launcher run in a child process on the headless host or in a window,
# the menu's golden screens, and child processes of the build's tools.
include_guard(GLOBAL)
find_package(GTest REQUIRED)
file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(FILTER support_sources EXCLUDE REGEX "_windows\\.cpp$")
add_library(test_support STATIC ${support_sources})
target_include_directories(test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(test_support PUBLIC launcher host_headless host_window GTest::gtest)
target_compile_definitions(test_support PRIVATE MENU_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/menu/golden")
