# The shared state of one visit of the book reader.
vmk_add_library(NAME vmk_reader_controller
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/book_reader_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/book_reader_controller.h
  LIBS Qt6::Core QCoro6::Core vmk_platform vmk_text_tools)
