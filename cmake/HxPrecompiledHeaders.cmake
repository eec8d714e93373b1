# Precompiled headers for the clang builds. Most of a translation unit's
# compile time under the sanitizers goes into parsing Qt, the standard
# library and GoogleTest again; two precompiled headers, built once each,
# serve every C++ target that uses Qt: one for the libraries and programs,
# one with GoogleTest and QtTest for the tests. The users reuse them, so they
# must share the donors' language options: the global flags, C++20 and the
# -fPIC that Qt asks of its users. Clang accepts a user that lacks some of the
# donors' macro definitions (QT_WIDGETS_LIB, ...) and one that adds its own
# (HX_TEST_DATA_DIR, QtTest's QT_TESTCASE_BUILDDIR, ...); the donors define
# none of the latter, hence no QtTest in them.
#
# With ccache, the compiler launcher (top CMakeLists.txt) sets the
# sloppiness precompiled headers need, and the header is written without
# timestamps so that a clean build in the same folder hits the cache.

set(hx_pch_common
    <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstring> <functional> <limits> <map>
    <memory> <mutex> <optional> <set> <string> <type_traits> <unordered_map> <utility> <vector>
    <QApplication> <QBuffer> <QByteArray> <QDialog> <QDir> <QFile> <QFileInfo> <QFont> <QHash>
    <QImage> <QLabel> <QLineEdit> <QList> <QLocale> <QMutex> <QPainter> <QPointer> <QPushButton>
    <QString> <QStringList> <QStringView> <QVBoxLayout> <QWidget>)
set(hx_pch_tests ${hx_pch_common} <thread> <QProcess> <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)

# Whether TARGET links Qt, directly or through the project's libraries.
function(hx_target_uses_qt target out)
  get_property(known GLOBAL PROPERTY HX_USES_QT_${target} SET)
  if(known)
    get_property(v GLOBAL PROPERTY HX_USES_QT_${target})
    set(${out} ${v} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY HX_USES_QT_${target} FALSE) # cycles end here
  set(v FALSE)
  get_target_property(type ${target} TYPE)
  set(libs "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(libs ${target} LINK_LIBRARIES)
  endif()
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(l IN LISTS libs ilibs)
    if(l MATCHES "^Qt6::")
      set(v TRUE)
      break()
    endif()
    if(TARGET ${l})
      get_target_property(imported ${l} IMPORTED)
      if(NOT imported)
        hx_target_uses_qt(${l} sub)
        if(sub)
          set(v TRUE)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY HX_USES_QT_${target} ${v})
  set(${out} ${v} PARENT_SCOPE)
endfunction()

# Gives every C++ target of the project that uses Qt one of the two headers.
function(hx_precompile_headers)
  set(dir ${PROJECT_BINARY_DIR}/pch)
  file(WRITE ${dir}/pch.cpp.in "// The donor of a shared precompiled header.\n")
  configure_file(${dir}/pch.cpp.in ${dir}/pch.cpp COPYONLY)
  hx_collect_targets(${PROJECT_SOURCE_DIR} targets)

  add_library(hx_pch_libs STATIC ${dir}/pch.cpp)
  target_link_libraries(hx_pch_libs PRIVATE Qt6::Widgets)
  target_precompile_headers(hx_pch_libs PRIVATE ${hx_pch_common})
  if(TARGET GTest::gtest)
    add_library(hx_pch_tests STATIC ${dir}/pch.cpp)
    target_link_libraries(hx_pch_tests PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
    target_precompile_headers(hx_pch_tests PRIVATE ${hx_pch_tests})
  endif()
  foreach(donor hx_pch_libs hx_pch_tests)
    if(TARGET ${donor})
      target_compile_options(${donor} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
      set_target_properties(${donor} PROPERTIES AUTOMOC OFF EXCLUDE_FROM_ALL ON)
      if(donor STREQUAL "hx_pch_tests")
        # Its users are test code, compiled with the same options.
        set_target_properties(${donor} PROPERTIES HX_TEST_CODE ON)
      endif()
    endif()
  endforeach()

  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    list(FILTER srcs INCLUDE REGEX "\\.c$")
    if(srcs)
      continue() # C sources: no C++ header for them
    endif()
    hx_target_uses_qt(${t} qt)
    if(NOT qt)
      continue()
    endif()
    get_target_property(test ${t} HX_TEST_CODE)
    if(test AND TARGET hx_pch_tests)
      target_precompile_headers(${t} REUSE_FROM hx_pch_tests)
    else()
      target_precompile_headers(${t} REUSE_FROM hx_pch_libs)
    endif()
  endforeach()
endfunction()
