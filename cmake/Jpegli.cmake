# jpegli, libjxl's JPEG encoder, built from Debian 13's sources (cmake/FetchJpegli.cmake)
# as its static library alone, with the highway it ships, and linked into the core as
# the target jpegli::jpegli. Every symbol of both is hidden, so that no library the
# process loads later meets them. The same build makes the look's judges' libraries too
# (cmake/Ssimulacra2.cmake).
include(ExternalProject)

find_package(PkgConfig REQUIRED)
# libjxl's build looks for both; jpegli uses neither, SSIMULACRA 2's colour conversion
# links lcms2.
pkg_check_modules(JPEGLI_LCMS2 REQUIRED lcms2)
pkg_check_modules(JPEGLI_BROTLI REQUIRED libbrotlienc)

if(BREVAND_ENCODERS_FROM)
    set(JPEGLI_SOURCE ${BREVAND_ENCODERS_FROM}/jpegli-build/source)
    set(JPEGLI_BINARY ${BREVAND_ENCODERS_FROM}/jpegli-build/build)
else()
    set(JPEGLI_SOURCE ${CMAKE_BINARY_DIR}/jpegli-build/source)
    set(JPEGLI_BINARY ${CMAKE_BINARY_DIR}/jpegli-build/build)
endif()
set(JPEGLI_LIBRARY ${JPEGLI_BINARY}/lib/libjpegli-static.a)
set(JPEGLI_HWY_LIBRARY ${JPEGLI_BINARY}/third_party/highway/libhwy.a)
if(BREVAND_ENCODERS_FROM AND NOT EXISTS ${JPEGLI_LIBRARY})
    message(FATAL_ERROR "BREVAND_ENCODERS_FROM has no jpegli built: ${JPEGLI_LIBRARY}")
endif()

# Its headers name themselves from the source's root ("lib/jpegli/encode.h") and read
# the libjpeg-turbo headers its build configured.
file(MAKE_DIRECTORY ${JPEGLI_SOURCE} ${JPEGLI_BINARY}/lib/include/jpegli)
add_library(jpegli::hwy STATIC IMPORTED GLOBAL)
set_target_properties(jpegli::hwy PROPERTIES IMPORTED_LOCATION ${JPEGLI_HWY_LIBRARY})
add_library(jpegli::jpegli STATIC IMPORTED GLOBAL)
set_target_properties(jpegli::jpegli PROPERTIES
    IMPORTED_LOCATION ${JPEGLI_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES "${JPEGLI_SOURCE};${JPEGLI_BINARY}/lib/include/jpegli"
    INTERFACE_LINK_LIBRARIES "jpegli::hwy;Threads::Threads")

# What every build of libjxl's source here leaves out or takes from Debian, whatever it
# builds: the benchmarks' tools (cmake/JxlTools.cmake) too.
set(JXL_COMMON_OPTIONS
    -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=OFF
    -DJPEGXL_ENABLE_JPEGLI=ON -DJPEGXL_ENABLE_JPEGLI_LIBJPEG=OFF
    -DJPEGXL_ENABLE_BENCHMARK=OFF -DJPEGXL_ENABLE_EXAMPLES=OFF
    -DJPEGXL_ENABLE_FUZZERS=OFF -DJPEGXL_ENABLE_DOXYGEN=OFF
    -DJPEGXL_ENABLE_MANPAGES=OFF -DJPEGXL_ENABLE_JNI=OFF
    -DJPEGXL_ENABLE_SJPEG=OFF -DJPEGXL_ENABLE_OPENEXR=OFF
    -DJPEGXL_ENABLE_TCMALLOC=OFF -DJPEGXL_ENABLE_SKCMS=OFF
    -DJPEGXL_FORCE_SYSTEM_LCMS2=ON -DJPEGXL_FORCE_SYSTEM_BROTLI=ON)

# Another build's encoders: nothing more to build.
if(BREVAND_ENCODERS_FROM)
    return()
endif()

if(BREVAND_DOWNLOADS)
    set(JPEGLI_DOWNLOADS ${BREVAND_DOWNLOADS}/jpegli)
else()
    set(JPEGLI_DOWNLOADS ${CMAKE_BINARY_DIR}/jpegli-build/download)
endif()

ExternalProject_Add(jpegli_build
    PREFIX ${CMAKE_BINARY_DIR}/jpegli-build
    SOURCE_DIR ${JPEGLI_SOURCE}
    BINARY_DIR ${JPEGLI_BINARY}
    DOWNLOAD_COMMAND ${CMAKE_COMMAND} -DDOWNLOADS=${JPEGLI_DOWNLOADS}
                     -DSOURCE=<SOURCE_DIR> -P ${PROJECT_SOURCE_DIR}/cmake/FetchJpegli.cmake
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release ${JXL_COMMON_OPTIONS}
               -DCMAKE_POSITION_INDEPENDENT_CODE=ON
               -DCMAKE_C_VISIBILITY_PRESET=hidden -DCMAKE_CXX_VISIBILITY_PRESET=hidden
               -DCMAKE_VISIBILITY_INLINES_HIDDEN=ON
               -DJPEGXL_ENABLE_TOOLS=OFF -DJPEGXL_ENABLE_DEVTOOLS=OFF
               # SSIMULACRA 2's library, built by a step of its own (cmake/Ssimulacra2.cmake).
               -DCMAKE_PROJECT_LIBJXL_INCLUDE=${PROJECT_SOURCE_DIR}/cmake/Ssimulacra2.cmake
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target jpegli-static -j2
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${JPEGLI_LIBRARY} ${JPEGLI_HWY_LIBRARY}
    LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)

add_dependencies(jpegli::jpegli jpegli_build)
