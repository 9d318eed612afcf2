# mozjpeg's libjpeg, built from its source by its own configure (static, no TurboJPEG,
# nasm for the SIMD code) and linked into the core as the target mozjpeg::jpeg. Its
# cjpeg is built too: the benchmark compares the program's files with it.
include(ExternalProject)

# Another build folder and an install prefix of the encoders hold it alike.
if(BREVAND_ENCODERS_FROM)
    set(MOZJPEG_PREFIX ${BREVAND_ENCODERS_FROM}/mozjpeg)
else()
    set(MOZJPEG_PREFIX ${CMAKE_BINARY_DIR}/mozjpeg)
endif()
set(MOZJPEG_LIBRARY ${MOZJPEG_PREFIX}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}jpeg${CMAKE_STATIC_LIBRARY_SUFFIX})
set(MOZJPEG_CJPEG ${MOZJPEG_PREFIX}/bin/cjpeg)
if(BREVAND_ENCODERS_FROM AND NOT EXISTS ${MOZJPEG_LIBRARY})
    message(FATAL_ERROR "BREVAND_ENCODERS_FROM has no mozjpeg built: ${MOZJPEG_LIBRARY}")
endif()

file(MAKE_DIRECTORY ${MOZJPEG_PREFIX}/include)
add_library(mozjpeg::jpeg STATIC IMPORTED GLOBAL)
set_target_properties(mozjpeg::jpeg PROPERTIES
    IMPORTED_LOCATION ${MOZJPEG_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${MOZJPEG_PREFIX}/include)

# Another build's encoders: nothing more to build.
if(BREVAND_ENCODERS_FROM)
    return()
endif()

find_program(NASM nasm REQUIRED)

# Within a make of our own, its make shares our jobs.
if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(MOZJPEG_MAKE "$(MAKE)")
else()
    set(MOZJPEG_MAKE make)
endif()

ExternalProject_Add(mozjpeg_build
    PREFIX ${CMAKE_BINARY_DIR}/mozjpeg-build
    SOURCE_DIR ${CMAKE_BINARY_DIR}/mozjpeg-build/source
    DOWNLOAD_COMMAND ${CMAKE_COMMAND} -DDOWNLOADS=${BREVAND_DOWNLOADS}
                     -DSOURCE=<SOURCE_DIR> -P ${PROJECT_SOURCE_DIR}/cmake/UnpackMozjpeg.cmake
    CONFIGURE_COMMAND <SOURCE_DIR>/configure --prefix=${MOZJPEG_PREFIX} --libdir=${MOZJPEG_PREFIX}/lib
                      --disable-shared --enable-static --with-pic --without-turbojpeg
                      --without-java --with-simd NASM=${NASM} CFLAGS=-O2
    BUILD_COMMAND ${MOZJPEG_MAKE}
    INSTALL_COMMAND ${MOZJPEG_MAKE} install
    BUILD_BYPRODUCTS ${MOZJPEG_LIBRARY} ${MOZJPEG_CJPEG}
    LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

add_dependencies(mozjpeg::jpeg mozjpeg_build)

# What another build takes from this one (BREVAND_ENCODERS_FROM), never installed with
# the program: the library and its headers, and cjpeg for the benchmarks.
install(DIRECTORY ${MOZJPEG_PREFIX}/include DESTINATION mozjpeg COMPONENT encoders EXCLUDE_FROM_ALL)
install(FILES ${MOZJPEG_LIBRARY} DESTINATION mozjpeg/lib COMPONENT encoders EXCLUDE_FROM_ALL)
install(PROGRAMS ${MOZJPEG_CJPEG} DESTINATION mozjpeg/bin COMPONENT encoders EXCLUDE_FROM_ALL)
