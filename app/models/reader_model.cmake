# The reader's model of a book (its lines, sections and the book itself).
vmk_add_library(NAME vmk_reader_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/book_line.cpp ${CMAKE_CURRENT_LIST_DIR}/book_line.h
    ${CMAKE_CURRENT_LIST_DIR}/book_store.cpp ${CMAKE_CURRENT_LIST_DIR}/book_store.h
    ${CMAKE_CURRENT_LIST_DIR}/shared_record.h
    ${CMAKE_CURRENT_LIST_DIR}/ui_book.cpp ${CMAKE_CURRENT_LIST_DIR}/ui_book.h
    ${CMAKE_CURRENT_LIST_DIR}/ui_section.cpp ${CMAKE_CURRENT_LIST_DIR}/ui_section.h
  LIBS Qt6::Core Qt6::Concurrent QCoro6::Core vmk_content_types vmk_database vmk_reader_controller vmk_preferences
       vmk_l10n vmk_text_tools vmk_coptic_numeral vmk_platform vmk_db_connection vmk_enums)
