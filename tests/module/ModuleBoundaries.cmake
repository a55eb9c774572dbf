cmake_minimum_required(VERSION 3.25)
# Fails when the module includes what it must reach only through the gateway or by
# name: the services, Qt's SQL module, the host libraries looked up at run time, or
# the host's own session set-up.
file(GLOB_RECURSE forbidden_headers RELATIVE ${BW_SOURCE_DIR}
    ${BW_SOURCE_DIR}/services/*.h
    ${BW_SOURCE_DIR}/hostlibs/bwCommon/*.h
    ${BW_SOURCE_DIR}/hostlibs/bwReport/*.h)
set(forbidden_names GatewaySession.h GatewayScript.h)
foreach(header IN LISTS forbidden_headers)
    get_filename_component(name ${header} NAME)
    list(APPEND forbidden_names ${name})
endforeach()

file(GLOB_RECURSE module_files ${BW_SOURCE_DIR}/module/*.h ${BW_SOURCE_DIR}/module/*.cpp ${BW_SOURCE_DIR}/module/*.ui)
set(faults "")
foreach(file IN LISTS module_files)
    file(STRINGS ${file} lines REGEX "#include|<header>")
    foreach(line IN LISTS lines)
        if(line MATCHES "#include *[<\"]([^>\"]+)[>\"]")
            set(included ${CMAKE_MATCH_1})
        elseif(line MATCHES "<header>([^<]+)</header>")
            set(included ${CMAKE_MATCH_1})
        else()
            continue()
        endif()
        get_filename_component(included_name ${included} NAME)
        if(included MATCHES "^(QtSql/|QSql)" OR included_name IN_LIST forbidden_names)
            file(RELATIVE_PATH where ${BW_SOURCE_DIR} ${file})
            string(APPEND faults "\n  ${where}: ${included}")
        endif()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "The module includes headers it must not reach:${faults}")
endif()
list(LENGTH module_files count)
message(STATUS "${count} files of the module checked: no forbidden include")
