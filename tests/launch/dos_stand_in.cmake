# SPDX-License-Identifier: GPL-2.0-or-later
# The DOS stand-in doom2.exe (dos_stand_in.asm), assembled with nasm for the
# tests and the benchmarks; whichever comes first defines it. Sets
# DOS_STAND_IN to the program file, empty when nasm is missing.
include_guard(GLOBAL)
find_program(NASM nasm)
if(NASM)
  set(DOS_STAND_IN ${CMAKE_BINARY_DIR}/dos_stand_in.exe CACHE INTERNAL "")
  add_custom_command(OUTPUT ${DOS_STAND_IN}
    COMMAND ${NASM} -f bin -o ${DOS_STAND_IN} ${CMAKE_CURRENT_LIST_DIR}/dos_stand_in.asm
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dos_stand_in.asm
    COMMENT "Assembling the DOS stand-in game")
  add_custom_target(dos_stand_in DEPENDS ${DOS_STAND_IN})
else()
  set(DOS_STAND_IN "" CACHE INTERNAL "")
endif()
