# Compile settings shared by every target of the project.
add_library(brevand_common INTERFACE)
target_compile_features(brevand_common INTERFACE cxx_std_20)
target_compile_options(brevand_common INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(brevand_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT)
set(CMAKE_CXX_EXTENSIONS OFF)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer: every target of
# the project is instrumented; the fetched encoders are not.
option(BREVAND_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(BREVAND_SANITIZE)
    target_compile_options(brevand_common INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(brevand_common INTERFACE -fsanitize=address,undefined)
endif()
