include(GoogleTest)

# train_test(NAME LABEL SOURCES... LIBS ...) adds a GoogleTest program; each of its tests becomes
# one CTest test with the label (unit, e2e or render). Libraries are linked with train_link.
function(train_test name label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  train_link(${name} ${T_LIBS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "TRAIN_CONTENT_DIR=${TRAIN_CONTENT_DIR}")
endfunction()

# Libraries whose classes register themselves by static construction (PLATFORM_REGISTER) must be
# linked whole, or the linker drops the files nothing names. train_link(target lib...) does that
# and also links them normally for their usage requirements.
function(train_link target)
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      get_target_property(_type ${lib} TYPE)
      target_link_libraries(${target} PRIVATE ${lib})
      if(_type STREQUAL "STATIC_LIBRARY")
        # One SHELL: group per library: CMake drops repeated link options, which would leave
        # every library after the first without its --whole-archive.
        target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive $<TARGET_FILE:${lib}> -Wl,--no-whole-archive")
      endif()
    endif()
  endforeach()
endfunction()

# e2e_test(NAME SOURCES... LIBS ...): a whole-game GoogleTest program (label e2e) that finds the
# scripted input files of tests/e2e/scripts through E2E_SCRIPTS.
function(e2e_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  train_test(${name} e2e SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  target_compile_definitions(${name} PRIVATE E2E_SCRIPTS="${CMAKE_SOURCE_DIR}/tests/e2e/scripts")
endfunction()

# render_test(PROGRAM SOURCES... LIBS... [TEST name] [SCREENSHOTS] [BOTH_CONTEXTS]): a GoogleTest
# program that draws in a real window (the display there is, else Xvfb), run as one CTest test
# (label render) named TEST, else PROGRAM. SCREENSHOTS gives it SCREENSHOT_DIR, a folder in the
# build tree; BOTH_CONTEXTS runs it twice, as TEST_gl on OpenGL 3.3 core and TEST_gles on ES 3.0.
function(render_test program)
  cmake_parse_arguments(T "SCREENSHOTS;BOTH_CONTEXTS" "TEST" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TEST)
    set(T_TEST ${program})
  endif()
  add_executable(${program} ${T_SOURCES})
  target_link_libraries(${program} PRIVATE GTest::gtest GTest::gtest_main)
  train_link(${program} ${T_LIBS})
  if(T_SCREENSHOTS)
    target_compile_definitions(${program} PRIVATE SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
  endif()
  set(_env "TRAIN_CONTENT_DIR=${TRAIN_CONTENT_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/render/lsan.supp")
  set(_display sh ${CMAKE_SOURCE_DIR}/tests/render/with_display.sh $<TARGET_FILE:${program}>)
  if(T_BOTH_CONTEXTS)
    foreach(ctx gl gles)
      set(gles 0)
      if(ctx STREQUAL "gles")
        set(gles 1)
      endif()
      add_test(NAME ${T_TEST}_${ctx} COMMAND ${_display})
      set_tests_properties(${T_TEST}_${ctx} PROPERTIES LABELS render ENVIRONMENT "${_env};TRAIN_GLES=${gles}")
    endforeach()
  else()
    add_test(NAME ${T_TEST} COMMAND ${_display})
    set_tests_properties(${T_TEST} PROPERTIES LABELS render ENVIRONMENT "${_env}")
  endif()
endfunction()
