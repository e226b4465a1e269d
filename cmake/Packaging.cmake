# A Debian package of the installed tree: `cpack -G DEB` in the build folder writes
# brisolt-files_<version>_<arch>.deb. Library dependencies are read from the binaries
# (dpkg-shlibdeps). Qt's X11 platform plugin comes with libqt6gui6; the SVG plugins that
# draw the logo and icons come with libqt6svg6, which no binary links, so it is named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisolt-files)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brisolt)
set(CPACK_PACKAGE_CONTACT "Brisolt <support@brisolt.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rename, organize and clean up files")
# The synopsis is the summary; this is the text beneath it.
set(CPACK_PACKAGE_DESCRIPTION "Brisolt Files takes care of everyday file housekeeping: renaming files in
batches with a live preview, organizing them into folders by extension or
category, finding duplicate files by content, seeing what takes up space, and
searching by name, extension and size. Renames and moves can be undone. The
brisolt-scan command runs the same scanners from a terminal, with JSON output.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://brisolt.app/files)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= 6.4)")
# Qt's own dialogs and buttons in Spanish and Portuguese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# What Debian asks of every package's documentation folder.
set(doc_folder ${CMAKE_INSTALL_DATADIR}/doc/brisolt-files)
set(changelog_gz ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/data/debian/changelog ${changelog_gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/debian/changelog
    VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${changelog_gz})
install(FILES data/debian/copyright ${changelog_gz} DESTINATION ${doc_folder})

include(CPack)
