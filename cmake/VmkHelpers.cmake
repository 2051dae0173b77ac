# vmk_add_library(NAME name SOURCES ... LIBS ...): one area of the app as a static,
# position-independent library, so the module and the tests link the same code.
# Its headers are included as "<folder under app>/<header>.h" from an include root
# of its own in the build tree (include/<name>/, links to the sources): a target
# sees the headers of the libraries it links (LIBS, passed on to whoever links it)
# and no others, so a header of an area it does not link fails to compile. Only
# headers in SOURCES: a header-only library.
function(vmk_add_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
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
  set(root ${CMAKE_BINARY_DIR}/include/${ARG_NAME})
  file(REMOVE_RECURSE ${root})
  set(app_dir ${PROJECT_SOURCE_DIR}/app/)
  string(LENGTH ${app_dir} app_dir_length)
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(FIND ${path} ${app_dir} at)
    if(path MATCHES "\\.h$" AND at EQUAL 0)
      string(SUBSTRING ${path} ${app_dir_length} -1 relative)
      get_filename_component(folder ${root}/${relative} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${path} ${root}/${relative} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${ARG_NAME} ${scope} ${root})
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
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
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
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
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
