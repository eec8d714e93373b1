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

# hx_add_test(name LABEL label [DEPS targets...] [QT modules...])
# One GoogleTest executable from the .cpp files of the current folder.
function(hx_add_test name)
  cmake_parse_arguments(A "" "LABEL" "DEPS;QT;LIBS" ${ARGN})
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
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "${A_LABEL}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
