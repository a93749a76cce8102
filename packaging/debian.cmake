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
# The program is shipped without its debugging symbols.
set(CPACK_STRIP_FILES ON)

# The copyright file names the fonts built into the program with their own licence.
set(ZV_SERIF_COPYRIGHT "/usr/share/doc/fonts-liberation2/copyright" CACHE FILEPATH
    "Copyright file of the Liberation fonts built into the program")
file(READ "${ZV_SERIF_COPYRIGHT}" ZV_SERIF_COPYRIGHT_TEXT)
string(REGEX REPLACE "^.*\nFiles: \\*\n" "" ZV_SERIF_COPYRIGHT_TEXT "${ZV_SERIF_COPYRIGHT_TEXT}")
string(REGEX REPLACE "\n\nFiles: debian.*$" "\n" ZV_SERIF_COPYRIGHT_TEXT "${ZV_SERIF_COPYRIGHT_TEXT}")
string(REPLACE "Copyright:\n" "Copyright: 2026 VuDadavaza\n" ZV_SERIF_COPYRIGHT_TEXT "${ZV_SERIF_COPYRIGHT_TEXT}")
string(REPLACE "License: SIL-OFL-1.1\n"
    "License: proprietary and SIL-OFL-1.1\nComment: The program carries the Liberation Serif fonts inside it, for templates\n that ask for Times New Roman on a computer without it.\n\nLicense: SIL-OFL-1.1\n"
    ZV_SERIF_COPYRIGHT_TEXT "${ZV_SERIF_COPYRIGHT_TEXT}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zvedoc)

include(CPack)
