# SSIMULACRA 2, the second judge of how a JPEG looks: libjxl's own tool code. The blur
# it runs on and its allocator are built in jpegli's libjxl build (cmake/Jpegli.cmake)
# from the same checked source, with the two libjxl libraries it calls, jxl-internal and
# jxl_cms, and jpegli's highway. All are static and every
# symbol is hidden, as jpegli's: a library the process loads later (the details reader's
# Exiv2, libcurl) never meets them. The core links the target jxl::ssimulacra2; the
# tool's own tools/ssimulacra2.cc is compiled into the judges' library, whose
# Ssimulacra2Scales takes its steps apart.
#
# The file plays two parts. Given to libjxl's configure as its project's include, it
# adds the tool's library to libjxl's targets, compiled as libjxl compiles its own tools.
if(PROJECT_NAME STREQUAL "LIBJXL")
    # Once libjxl's CMakeLists.txt has made the targets the tool links.
    function(brevand_ssimulacra2_library)
        add_library(ssimulacra2-static STATIC EXCLUDE_FROM_ALL
            tools/gauss_blur.cc tools/no_memory_manager.cc)
        target_link_libraries(ssimulacra2-static PUBLIC jxl-internal hwy)
        # libjxl marks its C interface for export unless it is told that it is linked
        # statically: hidden like the rest, as in jpegli and highway.
        target_compile_definitions(jxl_dec-obj PRIVATE JXL_STATIC_DEFINE)
        target_compile_definitions(jxl_enc-obj PRIVATE JXL_STATIC_DEFINE)
    endfunction()
    cmake_language(DEFER CALL brevand_ssimulacra2_library)
    return()
endif()

# Included from our CMakeLists.txt after Jpegli, it names what that build makes.
if(JPEGLI_FROM_PREFIX)
    set(SSIMULACRA2_LIBRARY ${BREVAND_ENCODERS_FROM}/jpegli/lib/libssimulacra2-static.a)
    set(SSIMULACRA2_JXL_LIBRARY ${BREVAND_ENCODERS_FROM}/jpegli/lib/libjxl-internal.a)
    set(SSIMULACRA2_CMS_LIBRARY ${BREVAND_ENCODERS_FROM}/jpegli/lib/libjxl_cms.a)
else()
    set(SSIMULACRA2_LIBRARY ${JPEGLI_BINARY}/libssimulacra2-static.a)
    set(SSIMULACRA2_JXL_LIBRARY ${JPEGLI_BINARY}/lib/libjxl-internal.a)
    set(SSIMULACRA2_CMS_LIBRARY ${JPEGLI_BINARY}/lib/libjxl_cms.a)
endif()
if(BREVAND_ENCODERS_FROM AND NOT EXISTS ${SSIMULACRA2_LIBRARY})
    message(FATAL_ERROR "BREVAND_ENCODERS_FROM has no SSIMULACRA 2 built: ${SSIMULACRA2_LIBRARY}")
endif()

# Its headers name themselves from the source's root ("tools/ssimulacra2.h", "lib/jxl/...")
# and read the public headers libjxl's build copies, which must come before any other
# libjxl or highway in /usr/include.
file(MAKE_DIRECTORY ${JPEGLI_SOURCE}/third_party/highway ${JPEGLI_INCLUDE})
add_library(jxl::cms STATIC IMPORTED GLOBAL)
set_target_properties(jxl::cms PROPERTIES
    IMPORTED_LOCATION ${SSIMULACRA2_CMS_LIBRARY}
    INTERFACE_LINK_LIBRARIES "${JPEGLI_LCMS2_LINK_LIBRARIES};jpegli::hwy")
add_library(jxl::internal STATIC IMPORTED GLOBAL)
set_target_properties(jxl::internal PROPERTIES
    IMPORTED_LOCATION ${SSIMULACRA2_JXL_LIBRARY}
    INTERFACE_LINK_LIBRARIES "jxl::cms;jpegli::hwy;Threads::Threads")
add_library(jxl::ssimulacra2 STATIC IMPORTED GLOBAL)
set_target_properties(jxl::ssimulacra2 PROPERTIES
    IMPORTED_LOCATION ${SSIMULACRA2_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES
        "${JPEGLI_SOURCE};${JPEGLI_SOURCE}/third_party/highway;${JPEGLI_INCLUDE}"
    INTERFACE_COMPILE_DEFINITIONS "JXL_STATIC_DEFINE;HWY_STATIC_DEFINE"
    INTERFACE_LINK_LIBRARIES jxl::internal)

# Another build's: nothing more to build.
if(BREVAND_ENCODERS_FROM)
    return()
endif()

# A step of jpegli's build after jpegli itself: the two share libjxl's configure and its
# highway, and only the targets the tool needs are built.
ExternalProject_Add_Step(jpegli_build ssimulacra2
    COMMAND ${JPEGLI_BUILD} ssimulacra2-static
    WORKING_DIRECTORY ${JPEGLI_BINARY}
    DEPENDEES build
    DEPENDERS install
    BYPRODUCTS ${SSIMULACRA2_LIBRARY} ${SSIMULACRA2_JXL_LIBRARY} ${SSIMULACRA2_CMS_LIBRARY}
    LOG ON)
# libjxl's configure reads this file: a change to it configures and builds again.
ExternalProject_Add_StepDependencies(jpegli_build configure ${CMAKE_CURRENT_LIST_FILE})
add_dependencies(jxl::ssimulacra2 jpegli_build)
install(FILES ${SSIMULACRA2_LIBRARY} ${SSIMULACRA2_JXL_LIBRARY} ${SSIMULACRA2_CMS_LIBRARY}
        DESTINATION jpegli/lib COMPONENT encoders EXCLUDE_FROM_ALL)
