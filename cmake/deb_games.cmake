# SPDX-License-Identifier: GPL-2.0-or-later
# Run by CPack on the files it is about to package: a Debian package of the
# games section has its programs in /usr/games, as Debian's policy asks;
# `cmake --install` keeps them in bin/.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(staging "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  file(RENAME "${staging}/bin" "${staging}/games")
  # strip keeps the compilers' .comment and .note sections, which nothing
  # reads at run time.
  file(GLOB modules "${staging}/lib/games/brk2lnch/*.so")
  foreach(object "${staging}/games/brk2lnch" "${staging}/games/brk2lnch-dat" ${modules})
    execute_process(COMMAND ${CPACK_BRK2LNCH_OBJCOPY} --remove-section=.comment --remove-section=.note
                            "${object}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
