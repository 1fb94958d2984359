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
# The long description; CPack puts the summary above it as the synopsis and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ravo shows what three local currency exchange offices in Rzeszów and Stalowa
Wola (Kantor Tadek, Kantor Kwadrat and Kantor SuperSam) pay and ask for a
euro, a US dollar or a pound (EUR, USD, GBP), in Polish złoty, in a window in
English, Polish or German (EN, PL, DE). It fetches an office's rate page when
you click it and shows the buy and sell rate, or what went wrong.

The command ravo-rates reads the same pages for scripts and terminals, as
aligned text or as JSON, and marks the office that pays best. It watches the
rates until they are good enough, keeps their history in an SQLite database
and shows it as a table or draws it as a chart.")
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
