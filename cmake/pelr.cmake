# Project conventions, so that adding a source, test, benchmark or fuzz target
# never means editing a shared list.
#
#   src/<folder>/**.cpp         -> static library pelr_<folder> (fuzz/ excluded)
#   tests/<folder>/*.cpp        -> test_<folder>, one GoogleTest program per folder
#   bench/<folder>_<name>.cpp   -> bench_<folder>_<name>, linked to pelr_<folder>
#   fuzz/<folder>_<name>.cpp    -> fuzz_<folder>_<name>, linked to pelr_<folder> and
#                                  the replay-and-mutate driver; seeds in fuzz/corpus/<same>/

# pelr_library(<folder> [DEPS targets...] [PRIVATE_DEPS targets...])
# DEPS names exactly the folders (pelr_x) and libraries this folder may use.
function(pelr_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/fuzz/")
  if(sources)
    add_library(pelr_${folder} STATIC ${sources})
    target_include_directories(pelr_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(pelr_${folder} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    # A folder of headers only so far.
    add_library(pelr_${folder} INTERFACE)
    target_include_directories(pelr_${folder} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(pelr_${folder} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

function(pelr_test_suite folder)
  if(NOT TARGET pelr_${folder})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${folder} ${sources})
  target_include_directories(test_${folder} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${folder} PRIVATE pelr_${folder} ${PELR_TEST_LIBS_${folder}}
                                               GTest::gtest GTest::gmock GTest::gtest_main)
  # No path of the checkout is compiled in (tests/support/source_dir.h finds it
  # at run time), so a compiler cache serves a clone in any folder.
  # A folder may add test properties (a fixture its tests need, say) in
  # PELR_TEST_PROPERTIES_<folder>, and test-support libraries its tests link
  # in PELR_TEST_LIBS_<folder>, before its suite is declared.
  gtest_discover_tests(test_${folder} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${folder}
                       ${PELR_TEST_PROPERTIES_${folder}})
endfunction()

function(pelr_benchmarks)
  find_package(benchmark REQUIRED)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    string(REGEX MATCH "^[a-z]+" folder ${name})
    add_executable(bench_${name} ${source})
    target_link_libraries(bench_${name} PRIVATE pelr_${folder} ${PELR_TEST_LIBS_${folder}}
                                                benchmark::benchmark benchmark::benchmark_main)
    target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  endforeach()
endfunction()

function(pelr_fuzz_targets)
  if(NOT TARGET pelr_fuzz_driver)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    string(REGEX MATCH "^[a-z]+" folder ${name})
    add_executable(fuzz_${name} ${source})
    target_link_libraries(fuzz_${name} PRIVATE pelr_${folder} pelr_fuzz_driver)
    set_property(GLOBAL APPEND PROPERTY PELR_FUZZ_TARGETS fuzz_${name})
  endforeach()
endfunction()
