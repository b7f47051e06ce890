# Precompiled headers: one per kind, compiled once by the first target of that kind and reused by the rest.
#   core    - QtCore only (the base library, the broker and the store tool)
#   widgets - QtCore, QtGui and QtWidgets (the layers above the broker, benchmarks)
#   tests   - widgets plus QTest and GoogleTest (every test program)
function(sorvath_use_pch target kind)
  get_property(owner GLOBAL PROPERTY SORVATH_PCH_OWNER_${kind})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    # Named through an include folder, not by its full path: the generated cmake_pch.hxx then reads the same in
    # every clone, and a clone in another folder gets its compiles from the cache.
    target_precompile_headers(${target} PRIVATE "\"pch_${kind}.h\"")
    set_property(GLOBAL PROPERTY SORVATH_PCH_OWNER_${kind} ${target})
  endif()
endfunction()

# An include folder for each folder of the source tree a target reaches: build/include-roots/<name> holds
# only that folder, under its path from the top of the tree, so that "columns/gantt/GanttColumn.h" is
# found by the targets that link the layer and by no other.
function(sorvath_include_root target scope)
  foreach(folder ${ARGN})
    string(REPLACE "/" "_" root_name ${folder})
    set(root ${CMAKE_BINARY_DIR}/include-roots/${root_name})
    set(link ${root}/${folder})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} current)
      if(NOT current STREQUAL "${PROJECT_SOURCE_DIR}/${folder}")
        file(REMOVE ${link})
      endif()
    endif()
    if(NOT IS_SYMLINK ${link})
      get_filename_component(parent ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
  endforeach()
endfunction()

# One static library per layer folder; every .cpp/.h in the folder (and its sub-folders, less EXCLUDE) belongs to it.
function(sorvath_layer name)
  cmake_parse_arguments(ARG "" "PCH" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/tools/")
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  add_library(sorvath_${name} STATIC ${sources})
  sorvath_include_root(sorvath_${name} PUBLIC ${name})
  target_link_libraries(sorvath_${name} PUBLIC ${ARG_DEPS})
  if(NOT ARG_PCH)
    set(ARG_PCH widgets)
  endif()
  sorvath_use_pch(sorvath_${name} ${ARG_PCH})
endfunction()

# One test program per test folder, run through ctest with one process per test.
function(sorvath_tests layer)
  # FILTER: the tests ctest runs one per process (a gtest filter); those left out run by their own entry.
  # TIMEOUT: the seconds one test may take (120 by default).
  cmake_parse_arguments(ARG "" "FILTER;TIMEOUT" "DEPS" ${ARGN})
  if(NOT ARG_FILTER)
    set(ARG_FILTER "*")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(tests_${layer} ${sources})
  target_link_libraries(tests_${layer} PRIVATE sorvath_testmain sorvath_testsupport ${ARG_DEPS})
  sorvath_include_root(tests_${layer} PRIVATE tests)
  # A test file's fixtures live in its anonymous namespace and its TEST_F classes outside it; inside a unity
  # batch gcc takes the included file for a header and warns of that.
  if(SORVATH_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(tests_${layer} PRIVATE -Wno-subobject-linkage)
  endif()
  sorvath_use_pch(tests_${layer} tests)
  gtest_discover_tests(tests_${layer}
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "${ARG_FILTER}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=UTC"
               LABELS ${layer} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Sources left out of the unity batches: each defines a file-local name (or leaves a macro or a using-directive)
# that another source of its batch also defines, so it compiles on its own. `dir` is the folder whose
# CMakeLists.txt makes the target; the files are relative to it.
function(sorvath_unity_skip dir)
  if(dir STREQUAL "tests" AND NOT SORVATH_TESTS)
    return()
  endif()
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/${dir}/)
  set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
