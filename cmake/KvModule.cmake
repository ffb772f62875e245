# kv_module(<name> DEPS <engine deps...> UI_DEPS <ui deps...>)
#
# Sources are found by convention so that parallel work in one module never
# has to edit a shared list:
#   <name>/*.cpp          engine target <name>          (tests excluded)
#   <name>/ui/*.cpp       ui target <name>_ui
#   <name>/**/*_test.cpp  one test executable <name>_test
# A module without sources yet becomes an interface target, so the dependency
# chain stays whole while the module is still empty.

# Precompiled headers (KV_PCH): most of a window or test file's compile time
# went into parsing the Qt Widgets and GoogleTest headers, the same in every
# file. Only headers from outside the tree go in, so that a change of one of
# ours never rebuilds a whole target. The engine targets have none: their
# files parse a smaller share of such headers, and loading a precompiled
# header cost their small files more than it saved the large ones.
set(KV_PCH_UI
  <algorithm> <cstdint> <filesystem> <functional> <memory> <string> <vector>
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout>
  <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPointer> <QPushButton> <QString>
  <QToolButton> <QVBoxLayout> <QWidget>)
set(KV_PCH_TEST ${KV_PCH_UI} <fstream> <gtest/gtest.h> <QTest>)

# Each kind's header is compiled once per folder of targets and reused by the
# other targets of that kind there: compiling it took about half a minute,
# seventeen times over. It is once per folder because the test library's
# macros name the folder a target is defined in, and a header compiled with
# other macros is refused (-Winvalid-pch) and the file compiled without it.
# The first target of a kind in a folder owns its header; in the top folder
# the owner of the tests' header is a target of its own (kv_pch_test), so
# that no test executable waits for another.

# kv_precompile(<target> <UI|TEST>)
function(kv_precompile target kind)
  if(NOT KV_PCH)
    return()
  endif()
  set(key KV_PCH_OWNER_${kind}_${CMAKE_CURRENT_SOURCE_DIR})
  get_property(owner GLOBAL PROPERTY ${key})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${KV_PCH_${kind}})
    set_property(GLOBAL PROPERTY ${key} ${target})
  endif()
  # ccache takes clang's precompiled headers only without a time stamp.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# The owner of the tests' header in the top folder: an empty file compiled
# with what every test executable links for its headers.
function(kv_pch_test_owner)
  if(NOT KV_PCH OR NOT KV_TESTS)
    return()
  endif()
  set(anchor ${CMAKE_BINARY_DIR}/kv_pch_test.cpp)
  if(NOT EXISTS ${anchor})
    file(WRITE ${anchor} "// Compiles the tests' precompiled header once for all of them.\n")
  endif()
  add_library(kv_pch_test OBJECT ${anchor})
  target_link_libraries(kv_pch_test PRIVATE foundation_ui Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
  kv_precompile(kv_pch_test TEST)
endfunction()

# kv_unity(<target>): a library or test executable compiles its files in
# batches, one translation unit each, so that the headers and the inline code
# they share are compiled once a batch instead of once a file (the libraries'
# compile time fell to about a third). Each file still compiles on its own
# (configure with -DKV_UNITY=OFF to check). Names with internal linkage (the
# helpers in the anonymous namespaces of one target's files, file-scope
# aliases) must differ between the files of a target: one file's helper
# would otherwise be visible to the next file of its batch, and could be
# taken by a call there that meant its own.
function(kv_unity target)
  if(KV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${KV_UNITY_BATCH})
  endif()
endfunction()

function(kv_module name)
  cmake_parse_arguments(KV "" "" "DEPS;UI_DEPS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/${name})

  file(GLOB engine_src CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB engine_hdr CONFIGURE_DEPENDS ${dir}/*.h)
  list(FILTER engine_src EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER engine_src EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB ui_src CONFIGURE_DEPENDS ${dir}/ui/*.cpp)
  file(GLOB ui_hdr CONFIGURE_DEPENDS ${dir}/ui/*.h)
  list(FILTER ui_src EXCLUDE REGEX "_test\\.cpp$")
  file(GLOB test_src CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/ui/*_test.cpp)

  if(engine_src)
    add_library(${name} STATIC ${engine_src} ${engine_hdr})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${KV_DEPS})
    kv_unity(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${KV_DEPS})
  endif()

  if(ui_src)
    add_library(${name}_ui STATIC ${ui_src} ${ui_hdr})
    target_link_libraries(${name}_ui PUBLIC ${name} ${KV_UI_DEPS} Qt6::Widgets)
    kv_precompile(${name}_ui UI)
    kv_unity(${name}_ui)
  else()
    add_library(${name}_ui INTERFACE)
    target_link_libraries(${name}_ui INTERFACE ${name} ${KV_UI_DEPS})
  endif()

  if(KV_TESTS AND test_src)
    add_executable(${name}_test ${test_src})
    target_link_libraries(${name}_test PRIVATE ${name}_ui ${name} kv_testing Qt6::Test GTest::gtest GTest::gmock)
    kv_precompile(${name}_test TEST)
    kv_unity(${name}_test)
    kv_add_test_entries(${name} ${name}_test "${test_src}"
      "QT_QPA_PLATFORM=offscreen;${KV_ASAN_OPTIONS};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testing/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
  endif()
endfunction()

# kv_add_test_entries(<prefix> <executable> "<test sources>" "<environment>")
#
# A test executable is registered in ctest as many short entries, so that
# ctest spreads them over the cores and no entry comes near its time limit:
# one entry per few test files, running the tests those files define
# (<prefix>:<file name>, or <prefix>:<first>+<second>+... for a group).
# Files are grouped because each entry starts its test program afresh, which
# took as long as the tests of most files (about a second with the
# sanitizers' set-up and the leak check at exit). A file that holds the line "// ctest: one entry per test" gets one
# entry per test instead (<prefix>:<Suite>.<Name>). The tests are found by
# their macros; a last entry (<prefix>:rest) runs whatever the others left
# out (a test its macro hides), so that no test is ever skipped.
set(KV_TEST_TIMEOUT 300 CACHE STRING "Time limit of one ctest entry, in seconds")
set(KV_TEST_FILES_PER_ENTRY 3 CACHE STRING "Test files whose tests one ctest entry runs")
# The sanitizers' options of every test. GCC 12's leak checker follows the
# dynamic TLS of libraries loaded and unloaded at run time (Qt's plug-ins)
# into freed memory and dies at the exit of a test program; without the
# interception of __tls_get_addr it leaves dynamic TLS alone.
set(KV_ASAN_OPTIONS "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0")
function(kv_add_grouped_entry prefix exe names patterns env)
  string(JOIN "+" entry ${names})
  string(JOIN ":" filter ${patterns})
  add_test(NAME ${prefix}:${entry} COMMAND ${exe} --gtest_filter=${filter})
  set_tests_properties(${prefix}:${entry} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${KV_TEST_TIMEOUT})
endfunction()

function(kv_add_test_entries prefix exe sources env)
  set(every "")
  set(group_names "")
  set(group_patterns "")
  foreach(src ${sources})
    file(READ ${src} text)
    # A test macro at the start of a line, its suite and name possibly on
    # the lines that follow.
    string(REGEX MATCHALL "\n[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t\r\n]*[A-Za-z0-9_]+[ \t\r\n]*,[ \t\r\n]*[A-Za-z0-9_]+"
           found "\n${text}")
    set(patterns "")
    foreach(m ${found})
      string(REGEX REPLACE "[ \t\r\n]" "" m "${m}")
      string(REGEX MATCH "^([A-Z_]+)\\(([A-Za-z0-9_]+),([A-Za-z0-9_]+)$" ok "${m}")
      if(NOT ok)
        continue()
      endif()
      set(macro ${CMAKE_MATCH_1})
      set(suite ${CMAKE_MATCH_2})
      set(test ${CMAKE_MATCH_3})
      if(macro STREQUAL "TEST_P")
        set(pattern "*/${suite}.${test}/*")
      elseif(macro STREQUAL "TYPED_TEST")
        set(pattern "${suite}/*.${test}")
      elseif(macro STREQUAL "TYPED_TEST_P")
        set(pattern "*/${suite}/*.${test}")
      else()
        set(pattern "${suite}.${test}")
      endif()
      list(APPEND patterns "${pattern}")
    endforeach()
    if(NOT patterns)
      continue()
    endif()
    list(APPEND every ${patterns})
    get_filename_component(file ${src} NAME_WE)
    string(FIND "${text}" "// ctest: one entry per test" one_each)
    if(one_each GREATER -1)
      foreach(pattern ${patterns})
        set(entry "${prefix}:${pattern}")
        add_test(NAME ${entry} COMMAND ${exe} --gtest_filter=${pattern})
        set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${KV_TEST_TIMEOUT})
      endforeach()
    else()
      list(APPEND group_names ${file})
      list(APPEND group_patterns ${patterns})
      list(LENGTH group_names grouped)
      if(grouped GREATER_EQUAL KV_TEST_FILES_PER_ENTRY)
        kv_add_grouped_entry(${prefix} ${exe} "${group_names}" "${group_patterns}" "${env}")
        set(group_names "")
        set(group_patterns "")
      endif()
    endif()
  endforeach()
  if(group_names)
    kv_add_grouped_entry(${prefix} ${exe} "${group_names}" "${group_patterns}" "${env}")
  endif()
  string(JOIN ":" rest ${every})
  add_test(NAME ${prefix}:rest COMMAND ${exe} --gtest_filter=-${rest})
  set_tests_properties(${prefix}:rest PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${KV_TEST_TIMEOUT})
endfunction()

# kv_linked_targets(<all> <own> <targets...>): in <all> the targets named and
# every target and library they link, directly or through the targets they
# link ($<LINK_ONLY:x> names x); in <own> those of them that are targets of
# this project (imported ones are named, not looked into).
function(kv_linked_targets all own)
  set(todo ${ARGN})
  set(seen "")
  set(built "")
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    list(APPEND built ${t})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${property})
      foreach(lib IN LISTS libs)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(NOT lib MATCHES "\\$<" AND NOT lib MATCHES "-NOTFOUND$")
          list(APPEND todo ${lib})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${all} ${seen} PARENT_SCOPE)
  set(${own} ${built} PARENT_SCOPE)
endfunction()

# kv_check_not_linked(<library> <targets...>): configuring fails when any of
# the targets links the library, directly or through the targets it links.
# The engine's modules link QtCore alone; a program of the engine (a tool, a
# benchmark's fresh process) then does not load QtGui and its libraries.
function(kv_check_not_linked library)
  kv_linked_targets(linked own ${ARGN})
  if(library IN_LIST linked)
    string(JOIN ", " targets ${ARGN})
    message(FATAL_ERROR "${library} is linked by one of ${targets} or a target they link, which must do without it")
  endif()
endfunction()
