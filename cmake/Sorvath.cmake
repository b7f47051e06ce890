# One static library per layer folder; every .cpp/.h in the folder (and its sub-folders) belongs to it.
function(sorvath_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/tools/")
  add_library(sorvath_${name} STATIC ${sources})
  target_include_directories(sorvath_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(sorvath_${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(sorvath_${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
endfunction()

# One test program per test folder, run through ctest with one process per test.
function(sorvath_tests layer)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(tests_${layer} ${sources})
  target_link_libraries(tests_${layer} PRIVATE sorvath_testsupport ${ARG_DEPS})
  target_include_directories(tests_${layer} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${layer})
  target_precompile_headers(tests_${layer} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
  gtest_discover_tests(tests_${layer}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=UTC"
               LABELS ${layer} TIMEOUT 120)
endfunction()
