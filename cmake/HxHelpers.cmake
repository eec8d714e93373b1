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
# One GoogleTest executable from the .cpp files of the current folder.
# COST: roughly how long its tests run; CTest starts the costly ones first so
# that a long test does not run alone at the end of a parallel run.
# The XSERVER tests (gtest names) need a real X display: they carry the extra
# label "xserver" and take the platform from the caller, so that
# "./setup.sh test" runs them in a pass of their own on a virtual display
# (QT_QPA_PLATFORM=xcb under xvfb-run) while the others run offscreen.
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
  set(cost "")
  if(A_COST)
    set(cost COST ${A_COST})
  endif()
  if(A_XSERVER)
    list(JOIN A_XSERVER ":" xtests)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-${xtests}"
                         PROPERTIES LABELS "${A_LABEL}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${cost})
    # Registered by name: the discovery would flatten their lists of labels
    # and variables. The X keyboard library hands the string checker an
    # unterminated buffer through strndup, which only the strict string
    # checks object to.
    set(xenv "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0" ${A_XSERVER_ENV})
    foreach(t IN LISTS A_XSERVER)
      add_test(NAME ${t} COMMAND ${name} --gtest_filter=${t})
      set_tests_properties(${t} PROPERTIES LABELS "${A_LABEL};xserver" RUN_SERIAL TRUE ENVIRONMENT "${xenv}"
                                           SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endforeach()
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES LABELS "${A_LABEL}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${cost})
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

# hx_add_benchmark(name [DEPS targets...] [QT modules...])
function(hx_add_benchmark name)
  cmake_parse_arguments(A "" "" "DEPS;QT;LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${A_LIBS} benchmark::benchmark)
endfunction()
