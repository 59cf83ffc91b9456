# Run by CPack on the files it is about to package: a Debian package of the
# games section has its programs in /usr/games, as Debian's policy asks;
# `cmake --install` keeps them in bin/.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(staging "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  file(RENAME "${staging}/bin" "${staging}/games")
endif()
