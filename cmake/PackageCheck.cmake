# Read by cpack: a Debian package is made only from a build for the prefix /usr, so
# that the program lies in /usr/bin and finds its settings in /etc/callbar.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR
    "This build is for the prefix ${CPACK_PACKAGING_INSTALL_PREFIX}; a Debian package "
    "needs a build configured with -DCMAKE_INSTALL_PREFIX=/usr")
endif()
