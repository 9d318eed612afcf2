# Unpacks mozjpeg's source from the npm package in the downloads folder, checking both
# the package and the tarball it carries, for ExternalProject's download step:
# cmake -DDOWNLOADS=<folder> -DSOURCE=<folder> -P UnpackMozjpeg.cmake. Nothing is fetched
# here (the install script does that, cmake/FetchEncoderSources.cmake), and nothing is
# written to the downloads folder, which other builds may be reading.

include(${CMAKE_CURRENT_LIST_DIR}/EncoderSources.cmake)

set(package ${DOWNLOADS}/mozjpeg/${MOZJPEG_PACKAGE_FILE})
tarball_whole(${package} ${MOZJPEG_PACKAGE_SHA256} whole)
if(NOT whole)
    message(FATAL_ERROR "${package} is missing or not whole: ${ENCODER_SOURCES_MISSING}")
endif()

set(unpacked ${SOURCE}-unpacked)
file(REMOVE_RECURSE ${SOURCE} ${unpacked})
file(ARCHIVE_EXTRACT INPUT ${package} DESTINATION ${unpacked}
     PATTERNS package/vendor/source/mozjpeg.tar.gz)
set(tarball ${unpacked}/package/vendor/source/mozjpeg.tar.gz)
tarball_whole(${tarball} ${MOZJPEG_SOURCE_SHA256} whole)
if(NOT whole)
    message(FATAL_ERROR "${tarball}: not the SHA-256 expected, ${MOZJPEG_SOURCE_SHA256}")
endif()

# The tarball holds one folder, mozjpeg/; its contents become the source folder.
file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${unpacked})
file(RENAME ${unpacked}/mozjpeg ${SOURCE})
file(REMOVE_RECURSE ${unpacked})
