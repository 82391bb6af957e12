# Writes the build receipt of `tarn --build-info` as a C++ include file.
#
# Run as a script at build time (cmake -P), so that the revision of the sources is the one being
# built, not the one seen when the build was configured:
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -DBUILD_TYPE=... -DCXX_COMPILER=...
#         -DCXX_COMPILER_ID=... -DCXX_COMPILER_VERSION=... -DCXX_FLAGS=... -DGENERATOR=...
#         -P cmake/BuildInfo.cmake
# The output is rewritten only when its content changes, so an unchanged receipt rebuilds nothing.
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE_DIR OUTPUT VERSION CXX_COMPILER)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "BuildInfo.cmake needs -D${var}=...")
  endif()
endforeach()

function(json_quote out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# --- Source revision --------------------------------------------------------------------------
set(zero_revision "0000000000000000000000000000000000000000")
set(source_commit "${zero_revision}")
set(source_tree "${zero_revision}")
set(source_state "unversioned")
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
  execute_process(COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" rev-parse HEAD "HEAD^{tree}"
                  RESULT_VARIABLE git_result OUTPUT_VARIABLE git_out ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(git_result EQUAL 0)
    string(REPLACE "\n" ";" git_lines "${git_out}")
    list(LENGTH git_lines git_count)
    if(git_count EQUAL 2)
      list(GET git_lines 0 candidate_commit)
      list(GET git_lines 1 candidate_tree)
      if(candidate_commit MATCHES "^[0-9a-f]+$" AND candidate_tree MATCHES "^[0-9a-f]+$")
        set(source_commit "${candidate_commit}")
        set(source_tree "${candidate_tree}")
        # Uncommitted changes to tracked files mean the revision does not describe what was built.
        execute_process(COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" status --porcelain
                                --untracked-files=no
                        RESULT_VARIABLE status_result OUTPUT_VARIABLE status_out ERROR_QUIET)
        if(status_result EQUAL 0 AND status_out STREQUAL "")
          set(source_state "clean")
        else()
          set(source_state "dirty")
        endif()
      endif()
    endif()
  endif()
endif()

# --- Target -----------------------------------------------------------------------------------
execute_process(COMMAND "${CXX_COMPILER}" -dumpmachine
                OUTPUT_VARIABLE machine ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "-" ";" machine_parts "${machine}")
list(LENGTH machine_parts machine_part_count)
if(machine_part_count EQUAL 3)
  # GCC leaves out the vendor field ("x86_64-linux-gnu"); the target name always carries one.
  list(INSERT machine_parts 1 "unknown")
endif()
list(JOIN machine_parts "-" target)
if(target STREQUAL "")
  set(target "unknown")
endif()

# Processor features: the instruction-set macros the compiler defines under the build's flags.
separate_arguments(flag_args UNIX_COMMAND "${CXX_FLAGS}")
execute_process(COMMAND "${CXX_COMPILER}" ${flag_args} -dM -E -x c++ /dev/null
                OUTPUT_VARIABLE predefined ERROR_QUIET)
set(feature_macros
  "__AES__=aes" "__AVX__=avx" "__AVX2__=avx2" "__AVX512BW__=avx512bw" "__AVX512CD__=avx512cd"
  "__AVX512DQ__=avx512dq" "__AVX512F__=avx512f" "__AVX512VL__=avx512vl" "__BMI__=bmi1"
  "__BMI2__=bmi2" "__F16C__=f16c" "__FMA__=fma" "__FXSR__=fxsr" "__LZCNT__=lzcnt"
  "__MOVBE__=movbe" "__PCLMUL__=pclmulqdq" "__POPCNT__=popcnt" "__RDRND__=rdrand"
  "__SHA__=sha" "__SSE__=sse" "__SSE2__=sse2" "__SSE3__=sse3" "__SSE4_1__=sse4.1"
  "__SSE4_2__=sse4.2" "__SSSE3__=ssse3" "__XSAVE__=xsave")
set(features "")
foreach(entry IN LISTS feature_macros)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 macro)
  list(GET pair 1 feature)
  if(predefined MATCHES "#define ${macro} ")
    list(APPEND features "${feature}")
  endif()
endforeach()
list(SORT features)

# --- Toolchain --------------------------------------------------------------------------------
execute_process(COMMAND "${CXX_COMPILER}" --version
                OUTPUT_VARIABLE compiler_banner ERROR_QUIET)
string(REGEX MATCH "^[^\n]*" compiler_version "${compiler_banner}")
if(compiler_version STREQUAL "")
  set(compiler_version "${CXX_COMPILER_ID} ${CXX_COMPILER_VERSION}")
endif()

function(file_digest out path)
  if(EXISTS "${path}")
    file(SHA256 "${path}" digest)
  else()
    string(SHA256 digest "")
  endif()
  set(${out} "${digest}" PARENT_SCOPE)
endfunction()
file_digest(dependencies_sha256 "${SOURCE_DIR}/cmake/Dependencies.cmake")
file_digest(install_deps_sha256 "${SOURCE_DIR}/scripts/install-deps")
string(SHA256 flags_sha256 "${CXX_FLAGS}")
string(SHA256 toolchain_sha256
  "compiler=${CXX_COMPILER}\nid=${CXX_COMPILER_ID}\nversion=${CXX_COMPILER_VERSION}\n\
banner=${compiler_version}\ncmake=${CMAKE_VERSION}\ngenerator=${GENERATOR}\ntarget=${target}\n")

if(BUILD_TYPE STREQUAL "Debug")
  set(profile "debug")
else()
  set(profile "release")
endif()

# --- Receipt (members of every object in alphabetical order, two-space indentation) -----------
function(json_string_list out indent)
  if(ARGC EQUAL 2)
    set(${out} "[]" PARENT_SCOPE)
    return()
  endif()
  set(items "")
  foreach(item IN LISTS ARGN)
    json_quote(quoted "${item}")
    list(APPEND items "${indent}  ${quoted}")
  endforeach()
  list(JOIN items ",\n" body)
  set(${out} "[\n${body}\n${indent}]" PARENT_SCOPE)
endfunction()

json_quote(q_compiler_version "${compiler_version}")
json_quote(q_target "${target}")
json_quote(q_version "${VERSION}")
json_string_list(q_features "  ")
json_string_list(q_target_features "  " ${features})

set(receipt "{
  \"features\": ${q_features},
  \"product\": \"tarn\",
  \"profile\": \"${profile}\",
  \"schema\": \"zv.tarn.build_info.a1\",
  \"source\": {
    \"commit\": \"${source_commit}\",
    \"state\": \"${source_state}\",
    \"tree\": \"${source_tree}\"
  },
  \"target\": ${q_target},
  \"target_features\": ${q_target_features},
  \"toolchain\": {
    \"compiler_version\": ${q_compiler_version},
    \"dependencies_sha256\": \"${dependencies_sha256}\",
    \"install_deps_sha256\": \"${install_deps_sha256}\",
    \"toolchain_flags_sha256\": \"${flags_sha256}\",
    \"toolchain_sha256\": \"${toolchain_sha256}\"
  },
  \"version\": ${q_version}
}")

set(content "// Generated by cmake/BuildInfo.cmake at build time; do not edit.
static constexpr char kGeneratedVersion[] = ${q_version};
static constexpr char kGeneratedReceipt[] = R\"tarn_receipt(${receipt})tarn_receipt\";
")

if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
