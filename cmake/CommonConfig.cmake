# Compile settings shared by every target of the project.
add_library(brevand_common INTERFACE)
target_compile_features(brevand_common INTERFACE cxx_std_20)
target_compile_options(brevand_common INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(brevand_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT)
set(CMAKE_CXX_EXTENSIONS OFF)
