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
