# Installing: the program and its library folder in one place, a launcher on the
# PATH, the menu entry and the icon; and the Debian package built from that.

set(BREVAND_HOME lib/brevand)

install(TARGETS brevand brevand-cli RUNTIME DESTINATION ${BREVAND_HOME})
install(FILES ${PROJECT_SOURCE_DIR}/resources/policy.xml DESTINATION ${BREVAND_HOME}/library)

# The program finds its converter beside its real location, so the launcher may be a
# link to it. Both links are relative, made when installing, where the prefix is known:
# from /usr/lib/brevand/library and from /usr/local/lib/brevand/library alike they lead
# to Debian's ImageMagick.
install(CODE "
    set(library \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${BREVAND_HOME}/library\")
    file(RELATIVE_PATH converter \"\${CMAKE_INSTALL_PREFIX}/${BREVAND_HOME}/library\"
         \"${BREVAND_CONVERTER}\")
    file(MAKE_DIRECTORY \"\${library}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK \"\${converter}\" \"\${library}/convert\" SYMBOLIC)
    foreach(program brevand brevand-cli)
        file(CREATE_LINK ../${BREVAND_HOME}/\${program}
             \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\" SYMBOLIC)
    endforeach()
")

# What a Debian package and a software centre expect: the licence, the changelog and
# the manual page (compressed as Debian's tools want them), the AppStream entry.
set(package ${PROJECT_SOURCE_DIR}/resources/package)
set(compressed ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${compressed})
foreach(name changelog brevand.1 brevand-cli.1)
    add_custom_command(OUTPUT ${compressed}/${name}.gz
        COMMAND gzip -9nc ${package}/${name} > ${compressed}/${name}.gz
        DEPENDS ${package}/${name} VERBATIM)
endforeach()
add_custom_target(package_documents ALL
    DEPENDS ${compressed}/changelog.gz ${compressed}/brevand.1.gz ${compressed}/brevand-cli.1.gz)
install(FILES ${package}/copyright ${compressed}/changelog.gz DESTINATION share/doc/brevand)
install(FILES ${package}/lintian-overrides DESTINATION share/lintian/overrides RENAME brevand)
install(FILES ${compressed}/brevand.1.gz ${compressed}/brevand-cli.1.gz DESTINATION share/man/man1)
install(FILES ${package}/com.tamarellabs.Brevand.metainfo.xml DESTINATION share/metainfo)

install(FILES ${PROJECT_SOURCE_DIR}/resources/brevand.desktop DESTINATION share/applications)
foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/images/brevand-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME brevand.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brevand)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_VENDOR "TamarelLabs")
set(CPACK_PACKAGE_CONTACT "TamarelLabs <support@tamarellabs.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Makes image files smaller")
set(CPACK_PACKAGE_DESCRIPTION
    "Re-encodes PNG, JPEG, GIF and BMP images as smaller JPEG files, with a choice\nof quality, size limit, width and resampling filter. The command brevand-cli\nconverts many images, or whole folders of them, at once.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tamarellabs.com/brevand/")
# libcurl is loaded only when the update check runs, so shlibdeps cannot see it; the
# check needs the system's certificate store too.
# colord-data holds the sRGB profile that photos are converted to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "imagemagick, libjpeg-turbo-progs, colord-data, libcurl4, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
