# Helpers shared by the project's CMake files.

# Every test's time-out in seconds, so that a hang fails in minutes rather than
# holding the run (ctest's --timeout only reaches tests without one). A test
# folder whose tests legitimately need longer sets AMBREL_TEST_TIMEOUT in its
# CMakeLists.txt before ambrel_test_dir.
set(AMBREL_TEST_TIMEOUT_DEFAULT 120)

# ambrel_test_dir(<dir> <target> [LIBS...]): one GoogleTest executable per test
# folder, built from every .cpp in it, so adding a test file needs no CMake edit.
function(ambrel_test_dir dir target)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  # A sub-folder with a CMakeLists.txt of its own is another executable.
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  foreach(n ${nested})
    get_filename_component(sub ${n} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  if(NOT srcs)
    # An empty folder still names a target, so dependencies on it hold.
    add_custom_target(${target})
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    AMBREL_OUT_DIR="${AMBREL_OUT}"
    AMBREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # A parameterised case is listed by the name its suite gives it
  # (tests/support/CaseName.h), never by its printed value.
  if(DEFINED AMBREL_TEST_TIMEOUT)
    set(timeout ${AMBREL_TEST_TIMEOUT})
  else()
    set(timeout ${AMBREL_TEST_TIMEOUT_DEFAULT})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "AMBREL_OUT_DIR=${AMBREL_OUT}" TIMEOUT ${timeout})
endfunction()

# ambrel_framework_library(<target> [LIBS...]): a framework area (its folder and sub-folders) as one static
# library of every .cpp in it, linked into a movie's module and the tests. An
# empty folder gives an interface target, so the lines that link it hold.
function(ambrel_framework_library target)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_link_libraries(${target} ${scope} ${ARGN} ambrel_platform)
  target_include_directories(${target} ${scope} ${CMAKE_SOURCE_DIR})
endfunction()
