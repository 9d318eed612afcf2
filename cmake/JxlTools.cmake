# libjxl's cjpegli and ssimulacra2, for the benchmarks alone: jpegli's own encoder to
# compare the program's files with, and a third judge of how files look. Built from the
# same source folder as jpegli (cmake/Jpegli.cmake), Release, in a binary folder of their
# own; never in the default build, never installed, never linked into the programs.
# scripts/bench-look.sh and scripts/bench-encoder.sh build them as the target jxl_tools.
include(ExternalProject)

set(JXL_TOOLS_BINARY ${CMAKE_BINARY_DIR}/jxl-tools/build)
set(JXL_TOOLS_CJPEGLI ${JXL_TOOLS_BINARY}/tools/cjpegli)
set(JXL_TOOLS_SSIMULACRA2 ${JXL_TOOLS_BINARY}/tools/ssimulacra2)

# An install prefix of the encoders holds jpegli's headers, not its whole source.
if(JPEGLI_FROM_PREFIX)
    message(STATUS "jxl_tools needs jpegli's source: not built on the encoders of ${BREVAND_ENCODERS_FROM}")
    return()
endif()

# Within a make of our own, its make shares our jobs.
if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(JXL_TOOLS_BUILD "$(MAKE)" cjpegli ssimulacra2)
else()
    set(JXL_TOOLS_BUILD ${CMAKE_COMMAND} --build <BINARY_DIR> --target cjpegli ssimulacra2)
endif()

# The source is jpegli's, fetched and checked by its download step: nothing to fetch here.
# Debian's libjpeg is found, as for the other judges, so that ssimulacra2 reads JPEGs;
# the inputs are PNM, which needs no library.
ExternalProject_Add(jxl_tools
    PREFIX ${CMAKE_BINARY_DIR}/jxl-tools
    SOURCE_DIR ${JPEGLI_SOURCE}
    BINARY_DIR ${JXL_TOOLS_BINARY}
    DOWNLOAD_COMMAND ""
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release ${JXL_COMMON_OPTIONS}
               -DJPEGXL_ENABLE_TOOLS=ON -DJPEGXL_ENABLE_DEVTOOLS=ON
               -DJPEGXL_ENABLE_VIEWERS=OFF -DJPEGXL_ENABLE_PLUGINS=OFF
               -DJPEGXL_VERSION=0.11.2
    BUILD_COMMAND ${JXL_TOOLS_BUILD}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${JXL_TOOLS_CJPEGLI} ${JXL_TOOLS_SSIMULACRA2}
    # Its own make decides what is out of date, so a source unpacked anew is rebuilt.
    BUILD_ALWAYS ON
    EXCLUDE_FROM_ALL ON
    LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)

# jpegli's download step makes the source folder anew; another build's is there already.
if(TARGET jpegli_build)
    ExternalProject_Add_StepDependencies(jxl_tools configure jpegli_build)
endif()
