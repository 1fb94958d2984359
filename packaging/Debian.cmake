# The Debian package, made by CPack (scripts/package-deb.sh): ravo and ravo-rates with
# everything `cmake --install` puts beside them. The dependencies are computed from the
# binaries by dpkg-shlibdeps, and libcurl is named (below); the fonts stay compiled into the
# executable.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ravo authors")
# Ravo has no mail domain of its own: the address lies under the reserved .invalid domain.
set(CPACK_PACKAGE_CONTACT "The Ravo authors <authors@ravo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "currency exchange rates of local exchange offices")
# The long description is written at build time from its template and the program's tables
# (resources/package-description.in, into RAVO_DOCS_DIR), after this file is read: CPack reads
# it as it makes the package, in the project file that it runs then. It puts the summary above
# it as the synopsis and indents each line.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/ravo-package-time.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
     "file(READ \"${RAVO_DOCS_DIR}/package-description\" CPACK_DEBIAN_PACKAGE_DESCRIPTION)\n"
     "string(STRIP \"\${CPACK_DEBIAN_PACKAGE_DESCRIPTION}\" CPACK_DEBIAN_PACKAGE_DESCRIPTION)\n")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ravo loads libcurl only at its first fetch (dlopen), where dpkg-shlibdeps does not see it;
# ravo-rates links it, but the window program needs it as much. 7.85 brought the option that
# names the allowed protocols. ravo-rates loads libdbus at its first desktop notification.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0), libdbus-1-3")
# The programs fetch https pages and check the servers' certificates against the system's roots.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
