# Build helpers shared by every library, test and benchmark folder.

# Adds every sub-folder of DIR (recursively, sorted) that has a CMakeLists.txt.
function(hx_add_subdirectories dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
       RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()

# hx_add_library(name [DEPS targets...] [QT modules...])
# One static library from the .cpp files of the current folder.
function(hx_add_library name)
  cmake_parse_arguments(A "" "" "DEPS;QT;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(qtlibs Qt6::Core)
  foreach(m IN LISTS A_QT)
    list(APPEND qtlibs Qt6::${m})
  endforeach()
  target_link_libraries(${name} PUBLIC ${qtlibs} ${A_DEPS} ${A_LIBS})
endfunction()

# hx_add_test(name LABEL label [DEPS targets...] [QT modules...] [COST seconds]
#             [XSERVER tests... [XSERVER_ENV VAR=value...]])
# One GoogleTest executable from the .cpp files of the current folder, run by
# CTest as one process for all its cases: under the sanitizers, starting a
# process costs more than most cases, so a process per case spent most of a
# run starting them.
# COST: roughly how long its cases run, in seconds under the sanitizers.
# CTest starts the costly ones first so that a long one does not run alone at
# the end of a parallel run, and one that costs more than HX_TEST_SHARD_COST
# is split into shards (GoogleTest's GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX),
# tests of their own named <name>/<i>, that run side by side.
# The XSERVER tests (gtest names) need a real X display: they carry the extra
# label "xserver" and take the platform from the caller, so that
# "./setup.sh test" runs them in a pass of their own on a virtual display
# (QT_QPA_PLATFORM=xcb under xvfb-run) while the others run offscreen.
set(HX_TEST_SHARD_COST 60)
function(hx_add_test name)
  cmake_parse_arguments(A "" "LABEL;COST" "DEPS;QT;LIBS;XSERVER;XSERVER_ENV" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  set(qtlibs Qt6::Core)
  foreach(m IN LISTS A_QT)
    list(APPEND qtlibs Qt6::${m})
  endforeach()
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${A_LIBS} ${qtlibs} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE HX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
                                             HX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(HX_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HX_UNITY_BATCH})
  endif()
  set(filter "")
  if(A_XSERVER)
    list(JOIN A_XSERVER ":" xtests)
    set(filter "--gtest_filter=-${xtests}")
  endif()
  set(cost 0)
  if(A_COST)
    set(cost ${A_COST})
  endif()
  math(EXPR shards "(${cost} + ${HX_TEST_SHARD_COST} - 1) / ${HX_TEST_SHARD_COST}")
  if(shards LESS_EQUAL 1)
    add_test(NAME ${name} COMMAND ${name} ${filter})
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABEL}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" COST ${cost})
  else()
    math(EXPR last "${shards} - 1")
    math(EXPR shard_cost "${cost} / ${shards}")
    foreach(i RANGE ${last})
      add_test(NAME ${name}/${i} COMMAND ${name} ${filter})
      set_tests_properties(${name}/${i} PROPERTIES LABELS "${A_LABEL}" COST ${shard_cost}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
    endforeach()
  endif()
  if(A_XSERVER)
    # One test each, so that CTest names the one that skipped. The X keyboard
    # library hands the string checker an unterminated buffer through
    # strndup, which only the strict string checks object to.
    set(xenv "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0" ${A_XSERVER_ENV})
    foreach(t IN LISTS A_XSERVER)
      add_test(NAME ${t} COMMAND ${name} --gtest_filter=${t})
      set_tests_properties(${t} PROPERTIES LABELS "${A_LABEL};xserver" RUN_SERIAL TRUE ENVIRONMENT "${xenv}"
                                           SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endforeach()
  endif()
  # The "slow" tests run in an optimised build of their own, which builds
  # only them (target slow_tests).
  if(A_LABEL STREQUAL "slow")
    if(NOT TARGET slow_tests)
      add_custom_target(slow_tests)
    endif()
    add_dependencies(slow_tests ${name})
  endif()
endfunction()

# The short libFuzzer runs of the test suite (label "fuzz") mutate for at
# most this many seconds, whatever their number of runs. libFuzzer passes all
# the seeds first whatever the cap, so every run still replays its corpus;
# under the sanitizers the mutations alone would otherwise take minutes of a
# small machine's time. Long runs are for the run-fuzz.sh scripts.
set(HX_FUZZ_SHORT_SECONDS 15)

# hx_add_fuzz_target(name SOURCES files... DEPS targets... WORK folder RUNS n):
# a libFuzzer target of the test build and its short run "<name>_short"
# (label "fuzz") through tests/qst/core/fuzz/run-fuzz.sh, which holds its
# options and seeds its corpus in WORK (below the current binary folder).
# The sources see the tests' folder and HX_SOURCE_DIR.
function(hx_add_fuzz_target name)
  cmake_parse_arguments(A "" "WORK;RUNS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_compile_definitions(${name} PRIVATE HX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}_short
           COMMAND ${PROJECT_SOURCE_DIR}/tests/qst/core/fuzz/run-fuzz.sh
                   ${CMAKE_CURRENT_BINARY_DIR}/${A_WORK} -runs=${A_RUNS} -max_total_time=${HX_FUZZ_SHORT_SECONDS})
  set_tests_properties(${name}_short PROPERTIES LABELS fuzz TIMEOUT 1800 COST 100
                       ENVIRONMENT "HX_QST_FUZZ_BIN=$<TARGET_FILE:${name}>")
endfunction()

# hx_link_qpdf_at_start(target): a program that exports PDF has libqpdf
# from its start. The export loads it at its first use; at exit LeakSanitizer's
# tracer trips over the thread storage of the libraries it brings (GnuTLS)
# when they came through dlopen, and fails a run whose cases all passed.
function(hx_link_qpdf_at_start target)
  target_link_libraries(${target} PRIVATE -Wl,--push-state,--no-as-needed qpdf -Wl,--pop-state)
endfunction()

# hx_add_benchmark(name [DEPS targets...] [QT modules...])
function(hx_add_benchmark name)
  cmake_parse_arguments(A "" "" "DEPS;QT;LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${A_LIBS} benchmark::benchmark)
endfunction()

# The targets defined in DIR and the folders below it.
function(hx_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    hx_collect_targets(${d} sub)
    list(APPEND targets ${sub})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Test code: every target that links GoogleTest (the test executables and the
# objects only they link). HX_BUILD_FUZZ leaves libFuzzer's coverage out of it.
function(hx_mark_test_code targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    foreach(g GTest::gtest GTest::gtest_main GTest::gmock GTest::GTest GTest::Main)
      if(g IN_LIST libs)
        set_target_properties(${t} PROPERTIES HX_TEST_CODE ON)
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

# AUTOMOC (on for every target) costs each target a moc step and a compiled
# mocs_compilation unit, even when none of its files has anything for moc:
# most of the tree. It is turned off for a target whose sources, and the
# headers beside its .cpp files that moc would also read, have no Qt meta-object
# macro and include no moc output.
set(HX_MOC_PATTERN "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#[ \t]*include[ \t]*[\"<](moc_[^\">]*|[^\">]*\\.moc)[\">]")
# Whether moc has anything to do for TARGET.
function(hx_target_needs_moc target out)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files "")
  foreach(f IN LISTS srcs)
    if(f MATCHES "^\\$<") # a generator expression: cannot be read here
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE f)
    list(APPEND files ${f})
    if(f MATCHES "\\.(cpp|cxx|cc)$")
      string(REGEX REPLACE "\\.[a-z]+$" "" stem "${f}")
      list(APPEND files ${stem}.h ${stem}.hpp)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(f IN LISTS files)
    if(EXISTS ${f} AND NOT IS_DIRECTORY ${f})
      file(STRINGS ${f} hit REGEX "${HX_MOC_PATTERN}" LIMIT_COUNT 1)
      if(hit)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(hx_drop_idle_automoc targets)
  foreach(t IN LISTS targets)
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      hx_target_needs_moc(${t} needs)
      if(NOT needs)
        set_target_properties(${t} PROPERTIES AUTOMOC OFF)
      endif()
    endif()
  endforeach()
endfunction()

# What is settled once every folder has added its targets.
function(hx_finish_targets)
  hx_collect_targets(${PROJECT_SOURCE_DIR} targets)
  hx_mark_test_code("${targets}")
  hx_drop_idle_automoc("${targets}")
  if(HX_UNITY_LIBS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      get_target_property(test ${t} HX_TEST_CODE)
      get_target_property(dir ${t} SOURCE_DIR)
      # The forms' dialogs each keep a file-local table of their captions
      # under the same short names (kOk, kCancel, kCaption, ...): they stay
      # one file a unit.
      if(type STREQUAL "STATIC_LIBRARY" AND NOT test AND NOT dir MATCHES "/src/forms(/|$)")
        set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HX_UNITY_LIBS_BATCH})
      endif()
    endforeach()
  endif()
endfunction()
