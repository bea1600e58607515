# Test programs: one per tests/<folder>/<name>_test.cpp, each one ctest test
# with its labels. Included from tests/CMakeLists.txt.

# Headers that every test program includes, compiled once per set of flags
# and reused by every program of that set. Only headers that every program
# needs: a larger one costs each program more to load than it saves.
set(QV_TEST_PCH <gtest/gtest.h>)
# The window tests add the Qt headers of tests/core/gui/qt_app.h.
set(QV_TEST_QT_PCH
  <QApplication> <QCoreApplication> <QElapsedTimer> <QEventLoop> <QTimer> <QWidget>)

# Flags of the tests' own code. It builds without optimisation: it compiles in
# less than half the time, and the code under test keeps the build's level.
# Every target here has the same flags, so that one precompiled header serves
# them all (-Winvalid-pch says where one does not).
function(qv_test_code target)
  target_compile_options(${target} PRIVATE -O0 -Winvalid-pch)
  target_compile_definitions(${target} PRIVATE
    QV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    QV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")
endfunction()

# qv_add_tests(<folder> <libraries>...): one program per *_test.cpp of
# tests/<folder>, so each file builds and fails on its own. The program is
# ctest's unit: its tests run in one process, so a window test program starts
# its application once, not once per test.
function(qv_add_tests dir)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  string(REPLACE "/" "_" _prefix ${dir})
  set(_qt FALSE)
  if("Qt6::Widgets" IN_LIST ARGN)
    set(_qt TRUE)
  endif()
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    string(REGEX REPLACE "_test$" "" _id ${dir}/${_name})
    set(_exe ${_prefix}_${_name})
    add_executable(${_exe} ${_src})
    target_link_libraries(${_exe} PRIVATE ${ARGN} qv_test_main)
    qv_test_code(${_exe})
    if(_qt)
      target_precompile_headers(${_exe} REUSE_FROM qv_test_qt_pch)
      # Only a test that declares its own QObject classes needs moc (and
      # includes its .moc); the others skip a scan and a compile each.
      file(STRINGS ${_src} _qobject REGEX "Q_OBJECT" LIMIT_COUNT 1)
      if(_qobject)
        set_target_properties(${_exe} PROPERTIES AUTOMOC ON)
        # Empty when the test includes its .moc: loading the header would cost more.
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${_exe}_autogen/mocs_compilation.cpp
          TARGET_DIRECTORY ${_exe} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    else()
      target_precompile_headers(${_exe} REUSE_FROM qv_test_main)
    endif()

    set(_labels)
    if(_id IN_LIST QV_PTY_TESTS)
      list(APPEND _labels pty)
    endif()
    if(_id IN_LIST QV_ORACLE_TESTS)
      list(APPEND _labels oracle)
    endif()
    if(_qt)
      list(APPEND _labels gui)
    endif()
    if(NOT _labels)
      set(_labels unit)
    endif()
    add_test(NAME ${_exe} COMMAND ${_exe})
    set_tests_properties(${_exe} PROPERTIES
      ENVIRONMENT "${QV_TEST_ENV}" LABELS "${_labels}" TIMEOUT 300)
    if(pty IN_LIST _labels)
      # They mostly wait on real time: started first, they overlap the rest
      # instead of running alone at the end.
      set_tests_properties(${_exe} PROPERTIES COST 10)
    endif()
  endforeach()
endfunction()

# A name in a label list that is no test program (renamed, removed, misspelt)
# would leave its program `unit` without a word: stop instead. The file is
# what counts: a build without windows makes no window tests.
function(qv_check_test_labels)
  foreach(_id ${QV_PTY_TESTS} ${QV_ORACLE_TESTS})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_id}_test.cpp)
      message(FATAL_ERROR "tests/CMakeLists.txt labels ${_id}, but there is no tests/${_id}_test.cpp")
    endif()
  endforeach()
endfunction()
