# Extra programs for the records and the save archive.

# The archive benchmark (tools/bench.sh runs it).
add_executable(bench_archive ${CMAKE_CURRENT_LIST_DIR}/bench/ArchiveBench.cpp)
target_link_libraries(bench_archive PRIVATE vell_core vell_platform)

# A short, bounded libFuzzer run over every reader of outside bytes: the save
# archive, stream and line readers, the pictures (BMP, JPEG, texture
# container), the font, the picture index and picture files, the map files,
# the master files with the action data file, and the sound director's
# files. Its clang programs are built with the rest (fuzz_targets, by
# fuzz/fuzz.mk); the test runs them once, in the normal build, after the
# game folder (which seeds it) is assembled.
find_program(VELL_CLANGXX NAMES clang++-14 clang++)
if(VELL_CLANGXX AND NOT VELL_SANITIZE)
  set(_fuzz_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
  # Under make, the fuzz build is a sub-make of the build's and shares its
  # job count; other generators run it as one job of theirs.
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(_fuzz_make "$(MAKE)")
  else()
    set(_fuzz_make make)
  endif()
  set(_fuzz_cxx ${VELL_CLANGXX})
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    string(REPLACE ";" " " _fuzz_cxx "${CMAKE_CXX_COMPILER_LAUNCHER} ${VELL_CLANGXX}")
  endif()
  add_custom_target(fuzz_targets ALL
    COMMAND ${_fuzz_make} -s -f ${CMAKE_CURRENT_LIST_DIR}/fuzz/fuzz.mk SRC=${CMAKE_SOURCE_DIR} WORK=${_fuzz_work}
            "CXX=${_fuzz_cxx}"
    COMMENT "Building the fuzz targets with clang"
    VERBATIM)
  add_test(NAME fuzz_short
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fuzz/run.sh ${CMAKE_SOURCE_DIR} ${_fuzz_work} 4 ${VELL_GAME_DIR})
  # The longest test of the suite: started first, so that the others run
  # beside it.
  set_tests_properties(fuzz_short PROPERTIES LABELS "headless;fuzz" TIMEOUT 900 COST 1000)
elseif(NOT VELL_CLANGXX)
  message(WARNING "clang++ not found: the fuzz run (fuzz_short) is left out; tools/deps.sh installs it")
endif()
