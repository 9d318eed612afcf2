# Installing: the programs and their library folder in one place, launchers on the
# PATH, the menu entry and the icon; and the Debian packages built from that, one a
# component: brevand-cli (the command line, the converter's folder, no Qt) and brevand
# (the window program), which depends on brevand-cli for the folder they share.

set(BREVAND_HOME lib/brevand)

install(TARGETS brevand-cli RUNTIME DESTINATION ${BREVAND_HOME} COMPONENT cli)
install(FILES ${PROJECT_SOURCE_DIR}/resources/policy.xml DESTINATION ${BREVAND_HOME}/library
        COMPONENT cli)
install(TARGETS brevand_details LIBRARY DESTINATION ${BREVAND_HOME}/library COMPONENT cli)
if(BREVAND_GUI)
    install(TARGETS brevand RUNTIME DESTINATION ${BREVAND_HOME} COMPONENT gui)
endif()

# The program finds its converter beside its real location, so the launcher may be a
# link to it. Both links are relative, made when installing, where the prefix is known:
# from /usr/lib/brevand/library and from /usr/local/lib/brevand/library alike they lead
# to Debian's ImageMagick.
function(install_launcher program component)
    install(CODE "
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
        file(CREATE_LINK ../${BREVAND_HOME}/${program}
             \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\" SYMBOLIC)
    " COMPONENT ${component})
endfunction()
install(CODE "
    set(library \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${BREVAND_HOME}/library\")
    file(RELATIVE_PATH converter \"\${CMAKE_INSTALL_PREFIX}/${BREVAND_HOME}/library\"
         \"${BREVAND_CONVERTER}\")
    file(MAKE_DIRECTORY \"\${library}\")
    file(CREATE_LINK \"\${converter}\" \"\${library}/convert\" SYMBOLIC)
" COMPONENT cli)
install_launcher(brevand-cli cli)
if(BREVAND_GUI)
    install_launcher(brevand gui)
endif()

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
# Each package carries the licences and the changelog, as Debian asks.
foreach(component cli gui)
    set(name brevand)
    if(component STREQUAL cli)
        set(name brevand-cli)
    elseif(NOT BREVAND_GUI)
        continue()
    endif()
    install(FILES ${package}/copyright ${compressed}/changelog.gz DESTINATION share/doc/${name}
            COMPONENT ${component})
    install(FILES ${package}/${name}.lintian-overrides DESTINATION share/lintian/overrides
            RENAME ${name} COMPONENT ${component})
endforeach()
install(FILES ${compressed}/brevand-cli.1.gz DESTINATION share/man/man1 COMPONENT cli)
if(BREVAND_GUI)
    install(FILES ${compressed}/brevand.1.gz DESTINATION share/man/man1 COMPONENT gui)
    install(FILES ${package}/com.tamarellabs.Brevand.metainfo.xml DESTINATION share/metainfo
            COMPONENT gui)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/brevand.desktop
            DESTINATION share/applications COMPONENT gui)
    foreach(size 16 32 48 64 128 256)
        install(FILES ${PROJECT_SOURCE_DIR}/resources/images/brevand-${size}.png
                DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME brevand.png
                COMPONENT gui)
    endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(BREVAND_GUI)
    list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_PACKAGE_NAME brevand)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_VENDOR "TamarelLabs")
set(CPACK_PACKAGE_CONTACT "TamarelLabs <support@tamarellabs.com>")
set(CPACK_DEBIAN_GUI_PACKAGE_NAME brevand)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME brevand-cli)
# The first line is the summary; CPack indents the rest.
set(CPACK_COMPONENT_GUI_DESCRIPTION "Makes image files smaller
Re-encodes PNG, JPEG, GIF, BMP, HEIC/HEIF, AVIF, WebP and TIFF images as
smaller JPEG files, with a choice of quality, size limit, width and resampling
filter, in one window.")
set(CPACK_COMPONENT_CLI_DESCRIPTION "Makes image files smaller, from the command line
Re-encodes PNG, JPEG, GIF, BMP, HEIC/HEIF, AVIF, WebP and TIFF images, or
whole folders of them, as smaller JPEG files, with a choice of quality, size
limit, width and resampling filter.
For servers and build machines: it needs no window toolkit.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tamarellabs.com/brevand/")
# libcurl is loaded only when the update check runs, so shlibdeps cannot see it; the
# check needs the system's certificate store too.
# colord-data holds the sRGB profile that photos are converted to. The formats' libraries
# are linked, and shlibdeps names them too; libavif encodes AV1 with libaom, which it
# loads as its codec.
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS
    "imagemagick, libjpeg-turbo-progs, colord-data, libpng16-16, libdeflate0, libwebp7, libwebpmux3, libavif15, libaom3")
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS
    "brevand-cli (= ${PROJECT_VERSION}), libcurl4, ca-certificates")
# Qt's own buttons and dialogs in the windows' language; the program's texts are built in.
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
