# What `cmake --install` puts under the prefix, in the GNU layout: the program, its menu entry,
# its icon in the hicolor theme, its software-centre entry, its manual page, the help document
# and the package's copyright and changelog.

include(GNUInstallDirs)
# The documents go under the package's name, where Debian's tools look for them, unless the
# builder chose a folder of their own.
if(CMAKE_INSTALL_DOCDIR STREQUAL "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}")
  set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vorlent)
  GNUInstallDirs_get_absolute_install_dir(CMAKE_INSTALL_FULL_DOCDIR CMAKE_INSTALL_DOCDIR DOCDIR)
endif()

set(VORLENT_HOMEPAGE "https://vorlent.example.org" CACHE STRING
    "The program's web site: the package's homepage and where its screenshot is published")
# The software-centre identity; the menu entry keeps the program's own name, vorlent.desktop,
# which the window system reports for the program's windows.
set(vorlent_appstream_id org.vorlent.Vorlent)

set(vorlent_packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(vorlent_packaging_build ${PROJECT_BINARY_DIR}/packaging)

find_program(VORLENT_GZIP gzip REQUIRED)
# Debian keeps manual pages and changelogs compressed; -n leaves the name and time out, so the
# file is the same on every build.
function(vorlent_compress source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  execute_process(COMMAND ${VORLENT_GZIP} -9 -n -c ${source} OUTPUT_FILE ${output}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

install(TARGETS vorlent RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${vorlent_packaging_source}/vorlent.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

configure_file(${vorlent_packaging_source}/vorlent.metainfo.xml.in
               ${vorlent_packaging_build}/${vorlent_appstream_id}.metainfo.xml @ONLY)
install(FILES ${vorlent_packaging_build}/${vorlent_appstream_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

configure_file(${vorlent_packaging_source}/vorlent.1.in ${vorlent_packaging_build}/vorlent.1 @ONLY)
vorlent_compress(${vorlent_packaging_build}/vorlent.1 ${vorlent_packaging_build}/vorlent.1.gz)
install(FILES ${vorlent_packaging_build}/vorlent.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

vorlent_compress(${vorlent_packaging_source}/changelog ${vorlent_packaging_build}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/resources/help/vorlent.html
              ${vorlent_packaging_source}/copyright ${vorlent_packaging_build}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
