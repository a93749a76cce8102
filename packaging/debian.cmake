# `cpack -G DEB` in the build folder makes the Debian package. Libraries the program links
# are found by dpkg-shlibdeps; the rest is what it opens at run time.
set(CPACK_PACKAGE_NAME zvedoc)
set(CPACK_PACKAGE_VENDOR "VuDadavaza")
set(CPACK_PACKAGE_CONTACT "VuDadavaza <support@vudadavaza.ru>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Records and printing of diplomas of secondary vocational education")
set(CPACK_PACKAGE_DESCRIPTION
    "Zvedoc keeps the records of the diplomas and supplements a college issues in one SQLite file,\n\
prints each onto its pre-printed blank form, edits the page templates and exports the records\n\
for the federal registry. The interface is in Russian.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt5sql5-sqlite, hunspell-ru, fonts-liberation2, fonts-dejavu-core, qttranslations5-l10n")
include(CPack)
