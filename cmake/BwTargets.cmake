# One helper per kind of target: warnings, visibility, sanitizers, include paths and
# test registration are set here and nowhere else.

set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

set(BW_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
# Coverage for libFuzzer on every target, and the sanitizers.
set(BW_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

function(_bw_common_settings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
        -Wno-error=deprecated-declarations)
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_TO_ASCII
        QT_RESTRICTED_CAST_FROM_ASCII
        QT_NO_URL_CAST_FROM_STRING
        QT_USE_QSTRINGBUILDER)
    if(BW_FUZZ)
        target_compile_options(${target} PRIVATE ${BW_FUZZ_FLAGS})
        target_link_options(${target} PRIVATE ${BW_SANITIZER_FLAGS})
    elseif(BW_SANITIZE)
        target_compile_options(${target} PRIVATE ${BW_SANITIZER_FLAGS})
        target_link_options(${target} PRIVATE ${BW_SANITIZER_FLAGS})
    endif()
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# A misspelt keyword would otherwise land silently in the list before it.
function(_bw_refuse_unparsed helper name)
    if(ARGN)
        message(FATAL_ERROR "${helper}(${name}): unknown arguments: ${ARGN}")
    endif()
endfunction()

# bw_add_library(name [MODULE|STATIC] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]
#                [OUTPUT_NAME file] [INCLUDE_DIR dir])
# A shared library whose exported symbols are marked on purpose. With MODULE the
# library is a plug-in meant for dlopen: no "lib" prefix. With STATIC it is code that
# goes into such a library (and into tests) whole, built position-independent.
# Its public include path is its own folder (INCLUDE_DIR, else the folder of the
# CMakeLists.txt), so a header is reachable only through the libraries one links.
function(bw_add_library name)
    cmake_parse_arguments(ARG "MODULE;STATIC" "OUTPUT_NAME;INCLUDE_DIR" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    _bw_refuse_unparsed(bw_add_library ${name} ${ARG_UNPARSED_ARGUMENTS})
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "bw_add_library(${name}): no SOURCES")
    endif()
    if(ARG_MODULE)
        add_library(${name} MODULE ${ARG_SOURCES})
        set_target_properties(${name} PROPERTIES PREFIX "")
    elseif(ARG_STATIC OR BW_FUZZ)
        # A fuzz build links everything into its programs, which carry the sanitizers' runtime.
        add_library(${name} STATIC ${ARG_SOURCES})
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    else()
        add_library(${name} SHARED ${ARG_SOURCES})
    endif()
    if(ARG_OUTPUT_NAME)
        set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
    endif()
    if(NOT ARG_INCLUDE_DIR)
        set(ARG_INCLUDE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    string(TOUPPER ${name} upper)
    target_compile_definitions(${name} PRIVATE ${upper}_BUILD)
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    _bw_common_settings(${name})
endfunction()

# bw_add_headers(name DIR dir [LIBS ...])
# Declarations only (no code): an interface library whose include path is `dir`.
function(bw_add_headers name)
    cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
    _bw_refuse_unparsed(bw_add_headers ${name} ${ARG_UNPARSED_ARGUMENTS})
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
endfunction()

# bw_add_executable(name SOURCES ... [LIBS ...] [INCLUDE_DIR dir])
function(bw_add_executable name)
    cmake_parse_arguments(ARG "" "INCLUDE_DIR" "SOURCES;LIBS" ${ARGN})
    _bw_refuse_unparsed(bw_add_executable ${name} ${ARG_UNPARSED_ARGUMENTS})
    if(NOT ARG_INCLUDE_DIR)
        set(ARG_INCLUDE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${ARG_INCLUDE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    _bw_common_settings(${name})
endfunction()

# bw_add_test(name SOURCES ... [LIBS ...])
# A GoogleTest program run by ctest with an offscreen Qt application (tests/support).
function(bw_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    _bw_refuse_unparsed(bw_add_test ${name} ${ARG_UNPARSED_ARGUMENTS})
    bw_add_executable(${name} SOURCES ${ARG_SOURCES} LIBS bwtestsupport ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BW_SOURCE_DIR=${PROJECT_SOURCE_DIR};BW_SHARED_DIR=${PROJECT_SOURCE_DIR}/../shared;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1"
        TIMEOUT 600)
endfunction()

# bw_add_benchmark(name SOURCES ... [LIBS ...])
function(bw_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    _bw_refuse_unparsed(bw_add_benchmark ${name} ${ARG_UNPARSED_ARGUMENTS})
    bw_add_executable(${name} SOURCES ${ARG_SOURCES} LIBS benchsupport benchmark::benchmark ${ARG_LIBS})
endfunction()

# bw_add_script_test(name SCRIPT file.cmake [DEFINES NAME=VALUE ...])
# A check written as a CMake script, run by ctest with the source root, the build's
# root and the given variables.
function(bw_add_script_test name)
    cmake_parse_arguments(ARG "" "SCRIPT" "DEFINES" ${ARGN})
    _bw_refuse_unparsed(bw_add_script_test ${name} ${ARG_UNPARSED_ARGUMENTS})
    list(TRANSFORM ARG_DEFINES PREPEND -D)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DBW_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DBW_BINARY_DIR=${PROJECT_BINARY_DIR} ${ARG_DEFINES} -P ${ARG_SCRIPT})
endfunction()

# bw_add_fuzzer(name HEADER file.h FUNCTION name)
# A libFuzzer program (BW_FUZZ builds only) running one target of fuzztargets.
function(bw_add_fuzzer name)
    cmake_parse_arguments(ARG "" "HEADER;FUNCTION" "" ${ARGN})
    _bw_refuse_unparsed(bw_add_fuzzer ${name} ${ARG_UNPARSED_ARGUMENTS})
    bw_add_executable(${name} SOURCES ${PROJECT_SOURCE_DIR}/fuzz/FuzzEntry.cpp LIBS fuzztargets Qt6::Core)
    target_compile_definitions(${name} PRIVATE BW_FUZZ_HEADER="${ARG_HEADER}" BW_FUZZ_FUNCTION=${ARG_FUNCTION})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY BW_FUZZERS ${name})
endfunction()
