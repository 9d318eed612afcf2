# jpegli, libjxl's JPEG encoder, built from Debian 13's sources (cmake/UnpackJpegli.cmake)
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

# Where its source headers, the headers its build configures (JPEGLI_INCLUDE) and its
# libraries are: this build's, another build folder's, or an install prefix of the
# encoders (cmake --install <build> --component encoders --prefix <folder>), which holds
# the headers and the libraries alone.
if(BREVAND_ENCODERS_FROM AND NOT EXISTS ${BREVAND_ENCODERS_FROM}/jpegli-build/build)
    set(JPEGLI_FROM_PREFIX ON)
    set(JPEGLI_SOURCE ${BREVAND_ENCODERS_FROM}/jpegli/source)
    set(JPEGLI_INCLUDE ${BREVAND_ENCODERS_FROM}/jpegli/include)
    set(JPEGLI_LIBRARY ${BREVAND_ENCODERS_FROM}/jpegli/lib/libjpegli-static.a)
    set(JPEGLI_HWY_LIBRARY ${BREVAND_ENCODERS_FROM}/jpegli/lib/libhwy.a)
else()
    set(JPEGLI_FROM_PREFIX OFF)
    if(BREVAND_ENCODERS_FROM)
        set(JPEGLI_SOURCE ${BREVAND_ENCODERS_FROM}/jpegli-build/source)
        set(JPEGLI_BINARY ${BREVAND_ENCODERS_FROM}/jpegli-build/build)
    else()
        set(JPEGLI_SOURCE ${CMAKE_BINARY_DIR}/jpegli-build/source)
        set(JPEGLI_BINARY ${CMAKE_BINARY_DIR}/jpegli-build/build)
    endif()
    set(JPEGLI_INCLUDE ${JPEGLI_BINARY}/lib/include)
    set(JPEGLI_LIBRARY ${JPEGLI_BINARY}/lib/libjpegli-static.a)
    set(JPEGLI_HWY_LIBRARY ${JPEGLI_BINARY}/third_party/highway/libhwy.a)
endif()
if(BREVAND_ENCODERS_FROM AND NOT EXISTS ${JPEGLI_LIBRARY})
    message(FATAL_ERROR "BREVAND_ENCODERS_FROM has no jpegli built: ${JPEGLI_LIBRARY}")
endif()

# Its headers name themselves from the source's root ("lib/jpegli/encode.h") and read
# the libjpeg-turbo headers its build configured.
file(MAKE_DIRECTORY ${JPEGLI_SOURCE} ${JPEGLI_INCLUDE}/jpegli)
add_library(jpegli::hwy STATIC IMPORTED GLOBAL)
set_target_properties(jpegli::hwy PROPERTIES IMPORTED_LOCATION ${JPEGLI_HWY_LIBRARY})
add_library(jpegli::jpegli STATIC IMPORTED GLOBAL)
set_target_properties(jpegli::jpegli PROPERTIES
    IMPORTED_LOCATION ${JPEGLI_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES "${JPEGLI_SOURCE};${JPEGLI_INCLUDE}/jpegli"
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

# Within a make of our own, its make shares our jobs; otherwise the build tool's own
# (CMAKE_BUILD_PARALLEL_LEVEL, or Ninja's).
if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(JPEGLI_BUILD "$(MAKE)")
else()
    set(JPEGLI_BUILD ${CMAKE_COMMAND} --build <BINARY_DIR> --target)
endif()

ExternalProject_Add(jpegli_build
    PREFIX ${CMAKE_BINARY_DIR}/jpegli-build
    SOURCE_DIR ${JPEGLI_SOURCE}
    BINARY_DIR ${JPEGLI_BINARY}
    DOWNLOAD_COMMAND ${CMAKE_COMMAND} -DDOWNLOADS=${BREVAND_DOWNLOADS}
                     -DSOURCE=<SOURCE_DIR> -P ${PROJECT_SOURCE_DIR}/cmake/UnpackJpegli.cmake
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release ${JXL_COMMON_OPTIONS}
               -DCMAKE_POSITION_INDEPENDENT_CODE=ON
               -DCMAKE_C_VISIBILITY_PRESET=hidden -DCMAKE_CXX_VISIBILITY_PRESET=hidden
               -DCMAKE_VISIBILITY_INLINES_HIDDEN=ON
               -DJPEGXL_ENABLE_TOOLS=OFF -DJPEGXL_ENABLE_DEVTOOLS=OFF
               # SSIMULACRA 2's library, built by a step of its own (cmake/Ssimulacra2.cmake).
               -DCMAKE_PROJECT_LIBJXL_INCLUDE=${PROJECT_SOURCE_DIR}/cmake/Ssimulacra2.cmake
    BUILD_COMMAND ${JPEGLI_BUILD} jpegli-static
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${JPEGLI_LIBRARY} ${JPEGLI_HWY_LIBRARY}
    LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)

add_dependencies(jpegli::jpegli jpegli_build)

# What another build takes from this one (BREVAND_ENCODERS_FROM): the libraries and the
# headers their users read, never installed with the program.
install(FILES ${JPEGLI_LIBRARY} ${JPEGLI_HWY_LIBRARY} DESTINATION jpegli/lib
        COMPONENT encoders EXCLUDE_FROM_ALL)
install(DIRECTORY ${JPEGLI_SOURCE}/lib ${JPEGLI_SOURCE}/tools DESTINATION jpegli/source
        COMPONENT encoders EXCLUDE_FROM_ALL
        FILES_MATCHING PATTERN "*.h" PATTERN "ssimulacra2.cc")
install(DIRECTORY ${JPEGLI_SOURCE}/third_party/highway/hwy
        DESTINATION jpegli/source/third_party/highway
        COMPONENT encoders EXCLUDE_FROM_ALL FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${JPEGLI_INCLUDE}/ DESTINATION jpegli/include
        COMPONENT encoders EXCLUDE_FROM_ALL)
