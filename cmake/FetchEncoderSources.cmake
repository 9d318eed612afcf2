# Fetches the encoders' source tarballs into a downloads folder and checks each against
# its SHA-256: the install script's step, never the build's, so that a build needs no
# network. cmake -DDOWNLOADS=<folder> -P FetchEncoderSources.cmake
#
# jpegli's come from the Debian archive this machine's apt reads (Debian 12 has no
# jpegli: the tarballs are Debian 13's), mozjpeg's from the npm registry. What is there
# and whole already is kept, so a second run fetches nothing.

include(${CMAKE_CURRENT_LIST_DIR}/EncoderSources.cmake)

function(debian_archive result)
    find_program(APT_GET apt-get REQUIRED)
    execute_process(COMMAND ${APT_GET} indextargets --format "$(REPO_URI)" "Label: Debian"
                    OUTPUT_VARIABLE archives ERROR_QUIET)
    string(REGEX MATCH "[^\n]+" archive "${archives}")
    if(NOT archive)
        # apt names only the archives whose lists it has: the install script updates
        # them before it installs anything, but a machine with nothing to install may
        # never have been updated.
        message(FATAL_ERROR "apt reads no Debian archive: run apt-get update as root first")
    endif()
    set(${result} "${archive}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${DOWNLOADS}/jpegli ${DOWNLOADS}/mozjpeg)
foreach(pool_path name sha256 IN ZIP_LISTS JPEGLI_POOL_PATHS JPEGLI_NAMES JPEGLI_HASHES)
    set(tarball ${DOWNLOADS}/jpegli/${name})
    tarball_whole(${tarball} ${sha256} whole)
    if(whole)
        continue()
    endif()
    if(NOT archive)
        debian_archive(archive)
    endif()
    message(STATUS "Fetching ${name}")
    file(DOWNLOAD ${archive}pool/main/${pool_path} ${tarball}.part
         EXPECTED_HASH SHA256=${sha256} STATUS status)
    list(GET status 0 code)
    if(NOT code EQUAL 0)
        file(REMOVE ${tarball}.part)
        message(FATAL_ERROR "${name}: ${status}")
    endif()
    file(RENAME ${tarball}.part ${tarball})
endforeach()

set(package ${DOWNLOADS}/mozjpeg/${MOZJPEG_PACKAGE_FILE})
tarball_whole(${package} ${MOZJPEG_PACKAGE_SHA256} whole)
if(NOT whole)
    file(REMOVE ${package})
    find_program(NPM npm REQUIRED)
    message(STATUS "Fetching ${MOZJPEG_PACKAGE_FILE}")
    execute_process(COMMAND ${NPM} pack --ignore-scripts --silent ${MOZJPEG_PACKAGE}
                    WORKING_DIRECTORY ${DOWNLOADS}/mozjpeg RESULT_VARIABLE packed)
    if(NOT packed EQUAL 0)
        message(FATAL_ERROR "npm pack ${MOZJPEG_PACKAGE} failed (${packed})")
    endif()
    tarball_whole(${package} ${MOZJPEG_PACKAGE_SHA256} whole)
    if(NOT whole)
        file(REMOVE ${package})
        message(FATAL_ERROR "${package}: not the SHA-256 expected, ${MOZJPEG_PACKAGE_SHA256}")
    endif()
endif()
