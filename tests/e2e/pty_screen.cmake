# SPDX-License-Identifier: GPL-2.0-or-later
# The pseudo-terminal harness (tests/e2e/pty_screen.h), shared by the
# end-to-end tests and the benchmarks; whichever comes first defines it.
include_guard(GLOBAL)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)
add_library(pty_screen STATIC ${CMAKE_CURRENT_LIST_DIR}/pty_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/emulator.cpp)
target_include_directories(pty_screen PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(pty_screen PUBLIC PkgConfig::VTERM util)
target_compile_definitions(pty_screen PUBLIC BRK2LNCH_BINARY="$<TARGET_FILE:brk2lnch>")
