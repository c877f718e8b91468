# train_test(NAME LABEL SOURCES... LIBS ...) adds a GoogleTest program run by CTest.
function(train_test name label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${label}
    ENVIRONMENT "TRAIN_CONTENT_DIR=${TRAIN_CONTENT_DIR}")
endfunction()
