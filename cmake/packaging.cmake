# SPDX-License-Identifier: GPL-2.0-or-later
# Installing, and the Debian package. `cmake --install BUILD [--prefix P]`
# (DESTDIR honoured) puts the two programs in bin/, the window's module in
# lib/games/brk2lnch/, their manual pages in share/man/man6/, the README, the
# changelog and the copyright in share/doc/brk2lnch/, the icons in
# share/icons/hicolor/, the desktop entry in share/applications/ and the
# AppStream metadata in share/metainfo/. `cpack -G DEB` in BUILD makes the
# .deb from the same.
include(GNUInstallDirs)

# Installing and packaging take what the build made and build nothing more:
# the package test then never rebuilds the tree under the other tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS brk2lnch brk2lnch-dat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The hosts loaded when chosen (the window), in a folder of the launcher's own.
install(TARGETS ${host_modules} LIBRARY DESTINATION ${module_folder})

# Debian wants manual pages and changelogs compressed, with no time stamp
# inside so that the same sources give the same package.
find_program(GZIP gzip REQUIRED)
set(compressed_docs)
foreach(source man/brk2lnch.6 man/brk2lnch-dat.6 doc/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/${source} > ${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  list(APPEND compressed_docs ${output})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})

install(FILES ${CMAKE_BINARY_DIR}/packaging/brk2lnch.6.gz ${CMAKE_BINARY_DIR}/packaging/brk2lnch-dat.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md ${CMAKE_BINARY_DIR}/packaging/changelog.gz doc/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES share/applications/org.example.brk2lnch.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES share/metainfo/org.example.brk2lnch.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brk2lnch)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "brk2lnch developers <brk2lnch@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher of the Brakmoor 2 levels for DOOM II")
# The summary above is its first line; CPack indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "brk2lnch shows the title picture of Brakmoor 2, an add-on level set for
DOOM II, then a colour text menu in a terminal or a window of its own, in
which the player picks the level to start on, the skill, the enemy
options, the sound and music volumes and the control device, by keyboard
or mouse. Run writes the volumes and the device into DOOM's DEFAULT.CFG
and starts doom2.exe with the add-on and the chosen options.

brk2lnch-dat makes, unpacks and checks the launcher's data file, and
writes a desktop menu entry for a game folder.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Console fonts: the 8 by 8 one of text over the title picture, and the
# window's 8 by 16 one with all of code page 437. A DOS doom2.exe runs in DOSBox.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "console-data, console-setup-linux")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS dosbox)
set(CPACK_STRIP_FILES ON)
# For deb_games.cmake: the compilers' notes that strip leaves.
set(CPACK_BRK2LNCH_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_games.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
