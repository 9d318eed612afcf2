# Unpacks jpegli's source from the downloads folder, checked again by hash, for
# ExternalProject's download step: cmake -DDOWNLOADS=<folder> -DSOURCE=<folder> -P
# UnpackJpegli.cmake. Nothing is fetched here (the install script does that,
# cmake/FetchEncoderSources.cmake), and nothing is written to the downloads folder, which
# other builds may be reading.

include(${CMAKE_CURRENT_LIST_DIR}/EncoderSources.cmake)

set(unpacked ${SOURCE}-unpacked)
file(REMOVE_RECURSE ${SOURCE} ${unpacked})
foreach(name sha256 IN ZIP_LISTS JPEGLI_NAMES JPEGLI_HASHES)
    set(tarball ${DOWNLOADS}/jpegli/${name})
    tarball_whole(${tarball} ${sha256} whole)
    if(NOT whole)
        message(FATAL_ERROR "${tarball} is missing or not whole: ${ENCODER_SOURCES_MISSING}")
    endif()
    file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${unpacked})
endforeach()

# libjxl's own folder becomes the source folder, with the other two in its third_party/.
file(RENAME ${unpacked}/libjxl-0.11.2 ${SOURCE})
foreach(library highway libjpeg-turbo)
    file(REMOVE_RECURSE ${SOURCE}/third_party/${library})
endforeach()
file(RENAME ${unpacked}/highway-1.2.0 ${SOURCE}/third_party/highway)
file(RENAME ${unpacked}/libjpeg-turbo-2.1.5 ${SOURCE}/third_party/libjpeg-turbo)
file(REMOVE_RECURSE ${unpacked})
