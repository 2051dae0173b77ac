# vmk_include_root(TARGET name SCOPE scope BASES folder... [FILES ...]): the include
# root of a target in the build tree, include/<name>/, with a link for each header among
# FILES (by default the target's sources) at its path under the first of BASES that
# holds it. The root is the only folder through which others reach these headers, so a
# target includes a header of another exactly when it links it; nothing puts the source
# tree itself on the include path. The target's VMK_HEADERS lists the headers and
# VMK_HEADER_NAMES their names under the root, in the same order, for the include probes
# (tests/layers).
function(vmk_include_root)
  cmake_parse_arguments(ARG "" "TARGET;SCOPE" "BASES;FILES" ${ARGN})
  if(NOT ARG_FILES)
    get_target_property(ARG_FILES ${ARG_TARGET} SOURCES)
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${ARG_TARGET})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(file ${ARG_FILES})
    if(NOT file MATCHES "\\.h$")
      continue()
    endif()
    get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    unset(relative)
    foreach(base ${ARG_BASES})
      string(FIND ${path} ${base}/ at)
      if(at EQUAL 0)
        file(RELATIVE_PATH relative ${base} ${path})
        break()
      endif()
    endforeach()
    if(NOT DEFINED relative)
      message(FATAL_ERROR "${ARG_TARGET}: ${path} lies under none of ${ARG_BASES}")
    endif()
    get_filename_component(folder ${root}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${path} ${root}/${relative} SYMBOLIC)
    set_property(TARGET ${ARG_TARGET} APPEND PROPERTY VMK_HEADERS ${path})
    set_property(TARGET ${ARG_TARGET} APPEND PROPERTY VMK_HEADER_NAMES ${relative})
  endforeach()
  target_include_directories(${ARG_TARGET} ${ARG_SCOPE} ${root})
endfunction()

# vmk_add_library(NAME name SOURCES ... LIBS ... [GENERATED_ROOT folder]): one area of
# the app as a static, position-independent library, so the module and the tests link
# the same code. Its headers are included as "<folder under app>/<header>.h" (generated
# ones by their path under GENERATED_ROOT) from its include root (vmk_include_root): a
# target sees the headers of the libraries it links (LIBS, passed on to whoever links
# it) and no others. Every source lies in the folder of the list file that names the
# library, so each folder's files build in that folder's libraries. Only headers in
# SOURCES: a header-only library.
function(vmk_add_library)
  cmake_parse_arguments(ARG "" "NAME;GENERATED_ROOT" "SOURCES;LIBS" ${ARGN})
  list(FILTER ARG_SOURCES EXCLUDE REGEX "^$")
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
    set(scope PUBLIC)
    set_target_properties(${ARG_NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  else()
    add_library(${ARG_NAME} INTERFACE ${ARG_SOURCES})
    set(scope INTERFACE)
  endif()
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(folder ${path} DIRECTORY)
    string(FIND ${path} ${CMAKE_BINARY_DIR}/ generated)
    if(NOT generated EQUAL 0 AND NOT folder STREQUAL CMAKE_CURRENT_LIST_DIR)
      message(FATAL_ERROR "${ARG_NAME} (${CMAKE_CURRENT_LIST_FILE}) names ${path}, which is not in its "
        "folder: give that folder a library of its own, or move the file where its library is")
    endif()
  endforeach()
  vmk_include_root(TARGET ${ARG_NAME} SCOPE ${scope} BASES ${ARG_GENERATED_ROOT} ${PROJECT_SOURCE_DIR}/app
    FILES ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} ${scope} ${ARG_LIBS})
endfunction()

# vmk_add_test(NAME tst_x SOURCES ... LIBS ... [TIMEOUT s] [ENV k=v ...])
function(vmk_add_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  # The app's headers come with the libraries the test links.
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test Qt6::Core QCoro6::Core ${ARG_LIBS})
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=60000;LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=UTC;${ARG_ENV}")
endfunction()

# vmk_add_bench(NAME bench_x SOURCES ... LIBS ...): built with the rest, run by hand
# (cmake --build build --target bench, or the binary itself); never part of ctest.
function(vmk_add_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${ARG_NAME} PRIVATE Qt6::Core QCoro6::Core ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY VMK_BENCHES ${ARG_NAME})
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(vmk_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
