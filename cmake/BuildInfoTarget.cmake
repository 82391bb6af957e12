# tarn_build_info(<library>)
#   Generates the build receipt at every build (cmake/BuildInfo.cmake) and makes it visible to the
#   sources of <library> as "build_info_receipt.inc". Only a changed receipt recompiles anything.
function(tarn_build_info library)
  set(gen_dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(output "${gen_dir}/build_info_receipt.inc")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type_upper)
  get_directory_property(dir_options COMPILE_OPTIONS)
  list(JOIN dir_options " " dir_options_text)
  set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type_upper}} ${dir_options_text}")
  string(STRIP "${flags}" flags)
  add_custom_target(${library}_build_info
    COMMAND ${CMAKE_COMMAND} -E make_directory "${gen_dir}"
    COMMAND ${CMAKE_COMMAND}
      "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
      "-DOUTPUT=${output}"
      "-DVERSION=${PROJECT_VERSION}"
      "-DBUILD_TYPE=${CMAKE_BUILD_TYPE}"
      "-DCXX_COMPILER=${CMAKE_CXX_COMPILER}"
      "-DCXX_COMPILER_ID=${CMAKE_CXX_COMPILER_ID}"
      "-DCXX_COMPILER_VERSION=${CMAKE_CXX_COMPILER_VERSION}"
      "-DCXX_FLAGS=${flags}"
      "-DGENERATOR=${CMAKE_GENERATOR}"
      -P "${PROJECT_SOURCE_DIR}/cmake/BuildInfo.cmake"
    BYPRODUCTS "${output}"
    COMMENT "Recording the build receipt"
    VERBATIM)
  add_dependencies(${library} ${library}_build_info)
  target_include_directories(${library} PRIVATE "${gen_dir}")
endfunction()
