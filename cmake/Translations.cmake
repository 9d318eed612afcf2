# The windows' languages: translations/brevand_LANG.ts, made into .qm files by Qt's
# lrelease and embedded in the windows' library under :/translations. A new language is
# one more name in BREVAND_LANGUAGES and `cmake --build BUILD --target
# update_translations`, which writes its .ts file (and brings the others up to date with
# the texts of the windows' sources and layouts) for translating.
set(BREVAND_LANGUAGES de fr es it pt_BR)
find_program(BREVAND_LRELEASE lrelease HINTS /usr/lib/qt6/bin REQUIRED)
find_program(BREVAND_LUPDATE lupdate HINTS /usr/lib/qt6/bin REQUIRED)

function(brevand_add_translations target)
    set(sources ${PROJECT_SOURCE_DIR}/translations)
    set(made ${CMAKE_CURRENT_BINARY_DIR}/translations)
    file(MAKE_DIRECTORY ${made})
    set(ts_files)
    set(qm_files)
    foreach(language ${BREVAND_LANGUAGES})
        set(ts ${sources}/brevand_${language}.ts)
        set(qm ${made}/brevand_${language}.qm)
        add_custom_command(OUTPUT ${qm}
            COMMAND ${BREVAND_LRELEASE} -silent ${ts} -qm ${qm}
            DEPENDS ${ts} VERBATIM)
        list(APPEND ts_files ${ts})
        list(APPEND qm_files ${qm})
    endforeach()
    qt_add_resources(${target} translations PREFIX /translations BASE ${made} FILES ${qm_files})
    # Line numbers would change with every edit of a window: the texts alone.
    add_custom_target(update_translations
        COMMAND ${BREVAND_LUPDATE} -silent -locations none -no-obsolete -I ${PROJECT_SOURCE_DIR}/src
                ${PROJECT_SOURCE_DIR}/src/windows ${PROJECT_SOURCE_DIR}/src/app
                ${PROJECT_SOURCE_DIR}/resources -ts ${ts_files}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
endfunction()
