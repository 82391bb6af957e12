# tarn_module(<name> SOURCES <files...> [DEPS <targets...>])
#   One static library per module folder. Includes are rooted at the repository root.
function(tarn_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(M_DEPS)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  endif()
endfunction()

# tarn_tests(<module> SOURCES <files...> [DEPS <targets...>])
#   One GoogleTest binary per module, registered with CTest and labelled with the module name.
function(tarn_tests module)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  set(exe ${module}_tests)
  add_executable(${exe} ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE ${module} ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Test bodies build large board records inline; optimising them buys nothing at run time (the
  # code under test keeps the build's own flags) and costs most of their compile time.
  target_compile_options(${exe} PRIVATE -Og -g1)
  target_compile_definitions(${exe} PRIVATE
    TARN_FIXTURES_DIR="${TARN_FIXTURES_DIR}"
    TARN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  include(GoogleTest)
  gtest_discover_tests(${exe}
    PROPERTIES LABELS ${module}
    DISCOVERY_TIMEOUT 60)
endfunction()

# tarn_bench(<name> SOURCES <files...> DEPS <targets...>)
#   A Google Benchmark program; lands at build/bench/<name>_bench. Not run by `make test`.
function(tarn_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  set(exe ${name}_bench)
  add_executable(${exe} ${B_SOURCES})
  target_link_libraries(${exe} PRIVATE ${B_DEPS} benchmark::benchmark)
  target_compile_definitions(${exe} PRIVATE TARN_FIXTURES_DIR="${TARN_FIXTURES_DIR}")
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
