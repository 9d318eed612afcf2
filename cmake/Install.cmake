# Installing: the program and its library folder in one place, a launcher on the
# PATH, the menu entry and the icon; and the Debian package built from that.

set(BREVAND_HOME lib/brevand)

install(TARGETS brevand RUNTIME DESTINATION ${BREVAND_HOME})
install(FILES ${PROJECT_SOURCE_DIR}/resources/policy.xml DESTINATION ${BREVAND_HOME}/library)

# Links are made here and installed as links. The program finds its converter beside
# its real location, so the launcher may be a link to it.
set(links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${links})
file(CREATE_LINK ${BREVAND_CONVERTER} ${links}/convert SYMBOLIC)
file(CREATE_LINK ../${BREVAND_HOME}/brevand ${links}/brevand SYMBOLIC)
install(FILES ${links}/convert DESTINATION ${BREVAND_HOME}/library)
install(FILES ${links}/brevand DESTINATION bin)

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
    "Re-encodes PNG, JPEG, GIF and BMP images as smaller JPEG files, with a choice of\n quality, size limit, width and resampling filter.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tamarellabs.com/brevand/")
# libcurl is loaded only when the update check runs, so shlibdeps cannot see it; the
# check needs the system's certificate store too.
# colord-data holds the sRGB profile that photos are converted to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "imagemagick, colord-data, libcurl4, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
