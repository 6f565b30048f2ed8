# Installation and the Debian package.
#
# The layout follows the chess engines Debian ships (fairymax, gnuchess): the programs
# in games/, the manual page in section 6, the example configuration with the
# documentation, and an xboard plugin file so that the GUI lists the engine.
#
#   cmake --install build --prefix /usr/local      (DESTDIR is honoured)
#   (cd build && cpack -G DEB)                      -> build/quorvel_<version>_<arch>.deb

set(QUORVEL_INSTALL_GAMESDIR "games" CACHE STRING "Directory for the programs, below the prefix")
set(QUORVEL_INSTALL_MANDIR "share/man/man6" CACHE STRING "Directory for the manual page")
set(QUORVEL_INSTALL_DOCDIR "share/doc/quorvel" CACHE STRING "Directory for the documentation")
set(QUORVEL_INSTALL_DATADIR "share/games/quorvel" CACHE STRING "Directory for the engine's data")
set(QUORVEL_INSTALL_PLUGINDIR "share/games/plugins/xboard"
    CACHE STRING "Directory of xboard's plugin files")

# Programs: the engine and the two developer tools under their own names.
install(TARGETS quorvel quorvel-perft quorvel-bench
  RUNTIME DESTINATION ${QUORVEL_INSTALL_GAMESDIR})

# The manual page, compressed the way Debian installs manual pages; the compressed
# copy carries no time stamp, so two builds of the same source give the same file.
find_program(QUORVEL_GZIP gzip)
set(QUORVEL_MANPAGE ${PROJECT_SOURCE_DIR}/doc/quorvel.6)
if(QUORVEL_GZIP)
  set(QUORVEL_MANPAGE_GZ ${PROJECT_BINARY_DIR}/doc/quorvel.6.gz)
  add_custom_command(OUTPUT ${QUORVEL_MANPAGE_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND ${QUORVEL_GZIP} -9 -n -c ${QUORVEL_MANPAGE} > ${QUORVEL_MANPAGE_GZ}
    DEPENDS ${QUORVEL_MANPAGE}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(quorvel_manpage ALL DEPENDS ${QUORVEL_MANPAGE_GZ})
  install(FILES ${QUORVEL_MANPAGE_GZ} DESTINATION ${QUORVEL_INSTALL_MANDIR})
else()
  install(FILES ${QUORVEL_MANPAGE} DESTINATION ${QUORVEL_INSTALL_MANDIR})
endif()

# Documentation: the example configuration (copy it to the working directory as
# quorvel.ini and edit it) and the user's README.
install(FILES ${PROJECT_SOURCE_DIR}/doc/quorvel.ini ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${QUORVEL_INSTALL_DOCDIR})

# The position list of quorvel-bench, whose built-in default points into the source tree.
install(FILES ${PROJECT_SOURCE_DIR}/tools/bench_positions.txt
  DESTINATION ${QUORVEL_INSTALL_DATADIR})

# The xboard plugin file names the engine by its absolute installed path. The prefix is
# only known when the installation runs (cpack installs under /usr whatever the build
# was configured with), so the file is written then, from the template.
set(QUORVEL_PLUGIN_FILE ${PROJECT_BINARY_DIR}/plugin/quorvel.eng)
install(CODE "
  if(IS_ABSOLUTE \"${QUORVEL_INSTALL_GAMESDIR}\")
    set(QUORVEL_ENGINE_COMMAND \"${QUORVEL_INSTALL_GAMESDIR}/quorvel\")
  else()
    set(QUORVEL_ENGINE_COMMAND \"\${CMAKE_INSTALL_PREFIX}/${QUORVEL_INSTALL_GAMESDIR}/quorvel\")
  endif()
  configure_file(\"${PROJECT_SOURCE_DIR}/tools/quorvel.eng.in\" \"${QUORVEL_PLUGIN_FILE}\" @ONLY)
")
install(FILES ${QUORVEL_PLUGIN_FILE} DESTINATION ${QUORVEL_INSTALL_PLUGINDIR})

# The Debian package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quorvel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvel developers")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <quorvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard and other CECP interfaces")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvel developers <quorvel@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard, gnuchess-book")
# The summary becomes the first line of the package's description and this text the
# rest; CPack indents its lines and marks the empty line as a paragraph break.
set(CPACK_PACKAGE_DESCRIPTION
  "Quorvel plays chess under a graphical interface that speaks the Chess Engine
Communication Protocol version 2 (the xboard/WinBoard protocol), such as xboard.
It searches with iterative-deepening alpha-beta and a capture search over a
mailbox board with strictly legal move generation, evaluates by material and
piece-square tables, and keeps a two-slot transposition table.

The package registers the engine with xboard and includes an example
configuration file and the quorvel-perft and quorvel-bench tools.")
set(CPACK_STRIP_FILES ON)
include(CPack)
