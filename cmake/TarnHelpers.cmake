# tarn_add_library(<name> [DEPS <targets...>] [EXCLUDE <regex>])
# One static library per source folder; its sources are every .cpp below the folder, but those whose path
# matches EXCLUDE (built into a library of their own).
function(tarn_add_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tarn_add_program_module(<lib> <module> SOURCES <files...> ENTRY <file> [DEPS <targets...>]
#                         [LIBRARIES <targets...>])
# Code over a large third-party library (LIBRARIES) that the program loads only when it first needs it. The
# sources are built once: into the static library <lib> for the tests and tools, which link it in, and into
# the shared module <module>.so beside the program, with the ENTRY file that hands the module's functions over.
# The module keeps its own symbols to itself, so the program's forwarders of the same names never stand in for
# them; what it takes from the program (the log, the DICOM layer) it finds in the program itself.
function(tarn_add_program_module lib module)
  cmake_parse_arguments(ARG "" "ENTRY" "SOURCES;DEPS;LIBRARIES" ${ARGN})
  add_library(${lib}_objects OBJECT ${ARG_SOURCES})
  set_target_properties(${lib}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                                  VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${lib}_objects PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${lib}_objects PUBLIC ${ARG_DEPS} PRIVATE ${ARG_LIBRARIES})
  add_library(${lib} STATIC $<TARGET_OBJECTS:${lib}_objects>)
  target_link_libraries(${lib} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_LIBRARIES})
  tarn_add_module(${module} SOURCES $<TARGET_OBJECTS:${lib}_objects> ${ARG_ENTRY} LIBRARIES ${ARG_LIBRARIES})
  set_target_properties(${module} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# tarn_add_module(<module> SOURCES <files...> [LIBRARIES <targets...>])
# A shared module the program loads at run time, built beside the program (the program looks for it in its
# own folder) and built whenever the program is. Its undefined symbols are the program's own: the program
# exports them.
function(tarn_add_module module)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${module} MODULE ${ARG_SOURCES})
  target_include_directories(${module} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${module} PRIVATE ${ARG_LIBRARIES})
  set_target_properties(${module} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/app)
  set_property(GLOBAL APPEND PROPERTY TARN_PROGRAM_MODULES ${module})
endfunction()

# tarn_add_tests(<lib folder> [LIBS <targets...>])
# One GoogleTest executable per library: tests/<folder>/**/*.cpp -> tarn_<folder>_tests.
function(tarn_add_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target tarn_${folder}_tests)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} tarn_testsupport GTest::gtest_main GTest::gmock)
  set(environment "TARN_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARN_DEVTOOL=$<TARGET_FILE:tarn-devtool>")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}")
  # ctest runs each test in a process of its own; the whole program once more as one process fails when a test
  # leans on what an earlier one left behind (or leaves behind what breaks a later one).
  add_test(NAME ${target}_as_one_process COMMAND ${target})
  set_tests_properties(${target}_as_one_process PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# tarn_embed_file(<target> <function> <file>)
# Compiles the file's bytes into the target as std::span<const std::uint8_t> mervok::tarn::embedded::<function>();
# a change of the file configures the build again.
function(tarn_embed_file target function file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${function}.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT "// Generated from ${file}.
#include <cstdint>
#include <span>

namespace mervok::tarn::embedded {

namespace {
const std::uint8_t kBytes[] = {${bytes}};
}

std::span<const std::uint8_t> ${function}()
{
    return kBytes;
}

} // namespace mervok::tarn::embedded
")
  target_sources(${target} PRIVATE ${out})
endfunction()
