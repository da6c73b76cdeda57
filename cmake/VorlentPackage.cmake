# The Debian package that `cpack -G DEB` makes from the install (scripts/package.sh builds it).

set(VORLENT_MAINTAINER "Vorlent developers <vorlent@example.org>" CACHE STRING
    "The package's maintainer: a name and a mail address in angle brackets")

set(CPACK_PACKAGE_NAME vorlent)
set(CPACK_PACKAGE_VENDOR "Vorlent developers")
set(CPACK_PACKAGE_CONTACT ${VORLENT_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disk-space analyser for one drive at a time")
set(CPACK_PACKAGE_DESCRIPTION
    "Vorlent walks every folder of one mounted volume in the background and
shows where the space went: a folder tree with every folder's total,
largest first, the files of the selected folder, the twenty largest
files, the file names that occur more than once (with a dialog that
finds and deletes the copies you pick), and the drive's figures with its
slack, the space that is allocated but holds no data. The folder tree
and the largest files can be written to a plain-text report.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORLENT_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VORLENT_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries' own packages only recommend the plugin that puts Qt's windows on a display.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The windows ask for the Liberation faces first, then DejaVu.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation | fonts-dejavu-core")

include(CPack)
