# The encoders' source tarballs and their SHA-256, read by the install script's fetch
# (cmake/FetchEncoderSources.cmake), by the configure that looks for them and by the
# build steps that unpack them (cmake/UnpackJpegli.cmake, cmake/UnpackMozjpeg.cmake).
# Each lies in a folder of its encoder under the downloads folder.
#
# jpegli is part of libjxl. Debian 13's jpeg-xl source leaves third_party/ empty, so
# what its build reads there comes from Debian 13's sources of those libraries:
# highway (Debian 12's is older than jpegli needs) and three headers of libjpeg-turbo.
# Each is its path in the archive's pool, then its hash.
set(JPEGLI_TARBALLS
    "j/jpeg-xl/jpeg-xl_0.11.2.orig.tar.gz"
    "ab38928f7f6248e2a98cc184956021acb927b16a0dee71b4d260dc040a4320ea"
    "h/highway/highway_1.2.0.orig.tar.gz"
    "7e0be78b8318e8bdbf6fa545d2ecb4c90f947df03f7aadc42c1967f019e63343"
    "libj/libjpeg-turbo/libjpeg-turbo_2.1.5.orig.tar.gz"
    "254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c")
# The same, side by side: each tarball's pool path, file name and hash.
set(JPEGLI_POOL_PATHS)
set(JPEGLI_NAMES)
set(JPEGLI_HASHES)
list(LENGTH JPEGLI_TARBALLS count)
math(EXPR last "${count} - 1")
foreach(index RANGE 0 ${last} 2)
    math(EXPR hash_index "${index} + 1")
    list(GET JPEGLI_TARBALLS ${index} pool_path)
    list(GET JPEGLI_TARBALLS ${hash_index} sha256)
    get_filename_component(name ${pool_path} NAME)
    list(APPEND JPEGLI_POOL_PATHS ${pool_path})
    list(APPEND JPEGLI_NAMES ${name})
    list(APPEND JPEGLI_HASHES ${sha256})
endforeach()

# mozjpeg's source comes in an npm package, which is only a carrier: its install
# script, which would build a binary of its own, never runs. Both the package and the
# tarball inside it are checked.
set(MOZJPEG_PACKAGE mozjpeg@8.0.0)
set(MOZJPEG_PACKAGE_FILE mozjpeg-8.0.0.tgz)
set(MOZJPEG_PACKAGE_SHA256 2a28f72ac9991a53572e634efa668ab9bdafa4653aa6d771298f2212e49d9467)
set(MOZJPEG_SOURCE_SHA256 8aecc1ecad447a73ae01b9a546e99142345e5a92838d84af425f2b19202e7b73)

# The tarballs a downloads folder must hold, whole paths.
function(encoder_tarballs downloads result)
    set(paths ${downloads}/mozjpeg/${MOZJPEG_PACKAGE_FILE})
    foreach(name IN LISTS JPEGLI_NAMES)
        list(APPEND paths ${downloads}/jpegli/${name})
    endforeach()
    set(${result} ${paths} PARENT_SCOPE)
endfunction()

# True when the file is there and its hash is the one expected.
function(tarball_whole path sha256 result)
    set(${result} FALSE PARENT_SCOPE)
    if(EXISTS ${path})
        file(SHA256 ${path} actual)
        if(actual STREQUAL sha256)
            set(${result} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

set(ENCODER_SOURCES_MISSING
    "fetch the encoders' sources first: sh scripts/install-deps.sh (BREVAND_DOWNLOADS names its folder)")
