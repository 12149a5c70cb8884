# Installation and the Debian package.
#
#   cmake --install build [--prefix /usr/local]
#       bin/callbar, its settings CALLBAR.CFG and CALLBAR.COL in etc/callbar/
#       (/etc/callbar/ for the prefix /usr), share/man/man1/callbar.1.gz and
#       share/doc/callbar/ with the example board in share/doc/callbar/examples/
#   cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr && cd build && cpack -G DEB
#       callbar_<version>_<arch>.deb (needs dpkg-dev for the dependencies)

# Directories made by the install are rwxr-xr-x whatever the umask of the builder.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CALLBAR_DOC_SOURCE_DIR ${PROJECT_SOURCE_DIR}/doc)
set(CALLBAR_DOC_BINARY_DIR ${PROJECT_BINARY_DIR}/doc)
set(CALLBAR_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/callbar)

# The manual page and the changelog are installed compressed, as Debian wants them;
# -n keeps the time stamp out, so the same sources give the same bytes.
find_program(CALLBAR_GZIP gzip REQUIRED)
set(CALLBAR_COMPRESSED_DOCS)
foreach(doc callbar.1 changelog)
  add_custom_command(
    OUTPUT ${CALLBAR_DOC_BINARY_DIR}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CALLBAR_DOC_BINARY_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${CALLBAR_DOC_SOURCE_DIR}/${doc} ${CALLBAR_DOC_BINARY_DIR}/${doc}
    COMMAND ${CALLBAR_GZIP} -9nf ${CALLBAR_DOC_BINARY_DIR}/${doc}
    DEPENDS ${CALLBAR_DOC_SOURCE_DIR}/${doc}
    COMMENT "Compressing ${doc}"
    VERBATIM)
  list(APPEND CALLBAR_COMPRESSED_DOCS ${CALLBAR_DOC_BINARY_DIR}/${doc}.gz)
endforeach()
add_custom_target(callbar_docs ALL DEPENDS ${CALLBAR_COMPRESSED_DOCS})

install(TARGETS callbar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped program (cmake --install --strip, and the package) also loses the
# compilers' notes that strip leaves, as a Debian package's programs do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(
      COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/callbar\"
      RESULT_VARIABLE callbar_strip_status)
    if(NOT callbar_strip_status EQUAL 0)
      message(FATAL_ERROR \"cannot strip the notes from callbar\")
    endif()
  endif()")

# The settings of an installed program, in the install's configuration directory,
# which the program finds from its own directory (CALLBAR_SETTINGS_FROM_BINDIR). Under
# the prefix when it lies there (etc/callbar/, which then moves with --prefix), else
# where the prefix has it (/etc/callbar/ for /usr).
if(CALLBAR_INSTALL_SETTINGS_DIR STREQUAL "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}/callbar")
  set(CALLBAR_SETTINGS_DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/callbar)
else()
  set(CALLBAR_SETTINGS_DESTINATION ${CALLBAR_INSTALL_SETTINGS_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/etc/CALLBAR.CFG ${PROJECT_SOURCE_DIR}/etc/CALLBAR.COL
        DESTINATION ${CALLBAR_SETTINGS_DESTINATION})
install(FILES ${CALLBAR_DOC_BINARY_DIR}/callbar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CALLBAR_DOC_SOURCE_DIR}/copyright
              ${CALLBAR_DOC_BINARY_DIR}/changelog.gz ${CALLBAR_DOC_SOURCE_DIR}/callbar.schema.json
        DESTINATION ${CALLBAR_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/CALLBAR.CFG ${PROJECT_SOURCE_DIR}/examples/CALLBAR.COL
              ${PROJECT_SOURCE_DIR}/examples/CALLERS.LOG
        DESTINATION ${CALLBAR_INSTALL_DOCDIR}/examples)
# The examples' README of an install names only what the install holds; the one of
# the source tree speaks of the build and the generator script.
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.installed.md
        DESTINATION ${CALLBAR_INSTALL_DOCDIR}/examples RENAME README.md)

# The Debian package.
set(CALLBAR_PACKAGE_MAINTAINER "callbar maintainers <maintainers@callbar.example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME callbar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CALLBAR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "caller statistics bar graph for bulletin board systems")
set(CPACK_PACKAGE_DESCRIPTION
    "callbar reads the caller log of a dial-up bulletin board system (CALLERS.LOG)
and counts the calls per hour of the day, per connect speed, the
error-correcting connects and the callers who chose ANSI graphics, for every
node or for one. It draws a 24-hour bar graph of the calls in a double-line
box with four lines of totals, shows it on the terminal and writes it to a
report file in code page 437, for the board to show its callers.
.
It is a short batch program meant for the board's nightly event or cron:
problems go to an error log, and with no terminal it writes nothing to the
screen.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CALLBAR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program loads SQLite only for a history (--history), with the dynamic loader
# while it runs, so dpkg-shlibdeps does not see it: the package names it itself.
# 3.20.0 is the first release with every function the history calls; its schema also
# uses SQLite's JSON functions, which Debian's builds carry (and every build from 3.38.0).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-0 (>= 3.20.0)")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The package installs what this build was configured for, so the program finds its
# settings where the package puts them; a Debian package wants the prefix /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageCheck.cmake)
# The settings are the sysop's: an upgrade keeps the ones that were changed.
file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles
     "${CALLBAR_INSTALL_SETTINGS_DIR}/CALLBAR.CFG\n${CALLBAR_INSTALL_SETTINGS_DIR}/CALLBAR.COL\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A source package made by cpack holds the sources only.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")
include(CPack)

# The install test installs the manual page, so the tests need it built.
if(TARGET callbar_program_tests)
  add_dependencies(callbar_program_tests callbar_docs)
endif()
