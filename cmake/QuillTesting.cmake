# quill_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [ENV <VAR=value...>]
#            [LEAK_CHECK])
#
# One GoogleTest executable, its cases registered with CTest one by one, and the whole
# executable once more as a test of its own named like it, labelled "whole": all its cases in
# one process, so that state one case leaves behind for the next shows. Every test runs under
# Qt's offscreen platform so no display is needed, in a scratch folder of its process that
# holds its TMPDIR and HOME (tests/support/test_main.cpp). Label "unit" marks the tests the
# sanitizer build runs; "slapd" marks tests that start a directory server.
# LEAK_CHECK: in the sanitizer build the cases also fail on a leak. What the window layer
# keeps for the life of the process is left out (tests/lsan_window_layer.supp).
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

function(quill_test)
  cmake_parse_arguments(T "LEAK_CHECK" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(T_LEAK_CHECK AND QUILL_SANITIZE)
    list(APPEND T_ENV "ASAN_OPTIONS=detect_leaks=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan_window_layer.supp")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock quill_test_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The discovered tests lose every environment entry after the first (a list cannot
  # pass through discovery), so the whole environment goes on the command instead.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=offscreen;QUILL_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUILL_BINARY_DIR=${CMAKE_BINARY_DIR};${T_ENV}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${T_LABELS}"
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUILL_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUILL_BINARY_DIR=${CMAKE_BINARY_DIR};${T_ENV}")
  add_test(NAME ${T_NAME}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen QUILL_SOURCE_DIR=${CMAKE_SOURCE_DIR}
            QUILL_BINARY_DIR=${CMAKE_BINARY_DIR} ${T_ENV} $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES LABELS "whole;${T_LABELS}" TIMEOUT 1200)
endfunction()

# quill_benchmark(NAME <name> SOURCES <files...> [LIBS <targets...>])
# Google Benchmark executables; built with the tree, run by hand or `make bench`.
function(quill_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT QUILL_BENCHMARKS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# quill_fuzzer(NAME <name> SOURCES <files...> [LIBS <targets...>])
# libFuzzer targets, built only in the clang fuzz build (QUILL_FUZZ=ON); the target
# `fuzzers` builds them all and nothing else.
if(QUILL_FUZZ AND NOT TARGET fuzzers)
  add_custom_target(fuzzers)
endif()
function(quill_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT QUILL_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzzers ${F_NAME})
endfunction()
