# A Debian package of what `cmake --install` puts in place, built by scripts/package.
include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvik)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Whoever builds the package signs it: DEBFULLNAME and DEBEMAIL, as Debian's own tools take them.
if(DEFINED ENV{DEBEMAIL})
    set(orvik_default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
    set(orvik_default_maintainer "Orvik developers <orvik@example.org>")
endif()
set(ORVIK_PACKAGE_MAINTAINER "${orvik_default_maintainer}" CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ORVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dock for X11 desktops")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvik draws a dock on a screen edge with pinned apps, folder stacks, the Trash\n"
    "and live widgets. It magnifies the tiles under the pointer, shows running apps\n"
    "and their badges, hides itself when asked, and follows the pointer across\n"
    "displays. Themes change its look, and profiles linked to virtual desktops\n"
    "change what it holds.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the binary links come from dpkg-shlibdeps: Qt's own entries bring
# libqt6svg6 and the exact qt6-base-abi that the X11 window-type hook needs (it uses Qt's private
# API, which holds only for one Qt release). Depends adds only what the dock cannot run without
# and no linker can see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(orvik_runtime_packages
    # The folder the app icons are installed in.
    hicolor-icon-theme)
list(JOIN orvik_runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# What the dock opens or runs only when a feature asks for it, and does without:
set(orvik_recommended_packages
    # Qt's readers of ICNS and WebP pictures, which custom icons and icon packs may be; without
    # them such a picture is passed over.
    qt6-image-formats-plugins
    # libcanberra, opened when the first sound plays; without it no sound plays.
    libcanberra0
    # libical, opened when the first calendar file is read; without it no event shows.
    libical3
    # pactl, which mutes and unmutes the sound output.
    pulseaudio-utils
    # xset, which puts the displays to sleep.
    x11-xserver-utils
    # The icon theme the dock falls back to, its sounds, and the schema of the Dark Mode setting.
    adwaita-icon-theme
    sound-theme-freedesktop
    gsettings-desktop-schemas)
list(JOIN orvik_recommended_packages ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

# The package's documents in Debian's layout: its copyright in the machine-readable format and a
# changelog, both under /usr/share/doc/orvik.
set(orvik_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/orvik")
configure_file("${CMAKE_SOURCE_DIR}/cmake/debian/copyright" "${CMAKE_BINARY_DIR}/debian/copyright" COPYONLY)
configure_file("${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in" "${CMAKE_BINARY_DIR}/debian/changelog" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/debian/changelog.gz"
    COMMAND gzip -9 -n -f -k "${CMAKE_BINARY_DIR}/debian/changelog"
    DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog"
    VERBATIM)
add_custom_target(orvik_debian_docs ALL DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog.gz")
install(FILES "${CMAKE_BINARY_DIR}/debian/copyright" "${CMAKE_BINARY_DIR}/debian/changelog.gz"
    DESTINATION "${orvik_doc_dir}")
# What lintian is to take as meant, with the reason, where Debian's tools look for it.
install(FILES "${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME orvik)

include(CPack)
