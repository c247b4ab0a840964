# tarn_add_library(<name> [DEPS <targets...>])
# One static library per source folder; its sources are every .cpp below the folder.
function(tarn_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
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
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TARN_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARN_DEVTOOL=$<TARGET_FILE:tarn-devtool>")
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
