# Fetches jpegli's source from Debian's archive and checks it, for ExternalProject's
# download step: cmake -DDOWNLOADS=<folder> -DSOURCE=<folder> -P FetchJpegli.cmake
#
# jpegli is part of libjxl. Debian 13's jpeg-xl source leaves third_party/ empty, so
# what its build reads there comes from Debian 13's sources of those libraries:
# highway (Debian 12's is older than jpegli needs) and three headers of libjpeg-turbo.
# The archive is the one this machine's apt reads; every tarball is checked against its
# SHA-256 before it is unpacked, so a changed file never reaches the build.

set(tarballs
    "j/jpeg-xl/jpeg-xl_0.11.2.orig.tar.gz"
    "ab38928f7f6248e2a98cc184956021acb927b16a0dee71b4d260dc040a4320ea"
    "h/highway/highway_1.2.0.orig.tar.gz"
    "7e0be78b8318e8bdbf6fa545d2ecb4c90f947df03f7aadc42c1967f019e63343"
    "libj/libjpeg-turbo/libjpeg-turbo_2.1.5.orig.tar.gz"
    "254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c")

find_program(APT_GET apt-get REQUIRED)
function(debian_archive result)
    execute_process(COMMAND ${APT_GET} indextargets --format "$(REPO_URI)" "Label: Debian"
                    OUTPUT_VARIABLE archives ERROR_QUIET)
    string(REGEX MATCH "[^\n]+" archive "${archives}")
    set(${result} "${archive}" PARENT_SCOPE)
endfunction()

# Looked for only when a tarball is not already here and whole, so that a build without
# the network can use tarballs kept from an earlier one.
function(find_archive)
    if(archive)
        return()
    endif()
    debian_archive(found)
    if(NOT found)
        # apt names only the archives whose lists it has: a machine that was never
        # updated has none.
        execute_process(COMMAND ${APT_GET} update -qq RESULT_VARIABLE updated)
        debian_archive(found)
    endif()
    if(NOT found)
        message(FATAL_ERROR "apt reads no Debian archive: run apt-get update as root first")
    endif()
    set(archive "${found}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${DOWNLOADS})
file(REMOVE_RECURSE ${SOURCE} ${DOWNLOADS}/unpacked)
list(LENGTH tarballs count)
math(EXPR last "${count} - 1")
foreach(index RANGE 0 ${last} 2)
    math(EXPR hash_index "${index} + 1")
    list(GET tarballs ${index} pool_path)
    list(GET tarballs ${hash_index} sha256)
    get_filename_component(name ${pool_path} NAME)
    set(tarball ${DOWNLOADS}/${name})
    if(EXISTS ${tarball})
        file(SHA256 ${tarball} actual)
        if(NOT actual STREQUAL sha256)
            file(REMOVE ${tarball})
        endif()
    endif()
    if(NOT EXISTS ${tarball})
        find_archive()
        file(DOWNLOAD ${archive}pool/main/${pool_path} ${tarball}.part
             EXPECTED_HASH SHA256=${sha256} STATUS status)
        list(GET status 0 code)
        if(NOT code EQUAL 0)
            file(REMOVE ${tarball}.part)
            message(FATAL_ERROR "${name}: ${status}")
        endif()
        file(RENAME ${tarball}.part ${tarball})
    endif()
    file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${DOWNLOADS}/unpacked)
endforeach()

# libjxl's own folder becomes the source folder, with the other two in its third_party/.
file(RENAME ${DOWNLOADS}/unpacked/libjxl-0.11.2 ${SOURCE})
foreach(library highway libjpeg-turbo)
    file(REMOVE_RECURSE ${SOURCE}/third_party/${library})
endforeach()
file(RENAME ${DOWNLOADS}/unpacked/highway-1.2.0 ${SOURCE}/third_party/highway)
file(RENAME ${DOWNLOADS}/unpacked/libjpeg-turbo-2.1.5 ${SOURCE}/third_party/libjpeg-turbo)
file(REMOVE_RECURSE ${DOWNLOADS}/unpacked)
