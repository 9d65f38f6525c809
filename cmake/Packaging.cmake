# The Debian package, made by CPack (./package.sh, or `cmake --build BUILD --target package`).
# Everything goes under /usr; its dependencies come from the shared libraries the programs link
# (dpkg-shlibdeps) and, for what is loaded at run time, from the list below. The menus, the MIME
# database and the icon cache are refreshed by the file triggers of desktop-file-utils,
# shared-mime-info and hicolor-icon-theme, which dpkg runs when files land in their folders; the
# package needs no scripts of its own.
include(GNUInstallDirs)

# What Debian asks every package to carry in its documentation folder.
set(debian_doc ${CMAKE_INSTALL_DATADIR}/doc/sorvane)
set(debian_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${debian_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${debian_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${debian_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${debian_changelog}
        DESTINATION ${debian_doc})
# The lintian tags that do not apply to this package, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME sorvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VENDOR "The Sorvane developers")
set(CPACK_PACKAGE_CONTACT "The Sorvane developers <maintainers@users.noreply.c-seed-286769b1.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up, run and plot simulations of Quillet models")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorvane sets up, runs and shows simulations of models built with the\n"
    "modelling tool Quillet. A simulation document names a model and says how\n"
    "to simulate it; the document window shows the model as an outline, runs\n"
    "the engine Tarnel and plots any one- or two-dimensional slice of the\n"
    "results in an OpenGL view.\n"
    "\n"
    "The package holds the application, the headless tool sorvane-batch, the\n"
    "engine and the analysis application Ostra, with examples.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/sorvane/sorvane)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so dpkg-shlibdeps cannot see them: the TIFF reader for Ostra's
# toolbar picture; the window's platform plugin and the SVG icon engine come with libqt6gui6
# and libqt6svg6, which the programs link.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, desktop-file-utils, shared-mime-info, openmpi-bin, xvfb")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
