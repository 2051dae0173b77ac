# The book reader: its screen, the list of rows with its two views, the drawer,
# and the rows themselves with the embedded readings. Included by app/ui.
vmk_add_library(NAME vmk_book_viewer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/book_reader.cpp ${CMAKE_CURRENT_LIST_DIR}/book_reader.h
    ${CMAKE_CURRENT_LIST_DIR}/book_reader_state.cpp ${CMAKE_CURRENT_LIST_DIR}/book_reader_state.h
    ${CMAKE_CURRENT_LIST_DIR}/book_rows.cpp ${CMAKE_CURRENT_LIST_DIR}/book_rows.h
    ${CMAKE_CURRENT_LIST_DIR}/book_list_view.cpp ${CMAKE_CURRENT_LIST_DIR}/book_list_view.h
    ${CMAKE_CURRENT_LIST_DIR}/book_view.cpp ${CMAKE_CURRENT_LIST_DIR}/book_view.h
    ${CMAKE_CURRENT_LIST_DIR}/book_view_horizontal.cpp ${CMAKE_CURRENT_LIST_DIR}/book_view_horizontal.h
    ${CMAKE_CURRENT_LIST_DIR}/book_view_vertical.cpp ${CMAKE_CURRENT_LIST_DIR}/book_view_vertical.h
    ${CMAKE_CURRENT_LIST_DIR}/item_position.h
    ${CMAKE_CURRENT_LIST_DIR}/page_line.cpp ${CMAKE_CURRENT_LIST_DIR}/page_line.h
    ${CMAKE_CURRENT_LIST_DIR}/page_processor.cpp ${CMAKE_CURRENT_LIST_DIR}/page_processor.h
    ${CMAKE_CURRENT_LIST_DIR}/reader_style.cpp ${CMAKE_CURRENT_LIST_DIR}/reader_style.h
    ${CMAKE_CURRENT_LIST_DIR}/row_height_tree.cpp ${CMAKE_CURRENT_LIST_DIR}/row_height_tree.h
    ${CMAKE_CURRENT_LIST_DIR}/row_heights.cpp ${CMAKE_CURRENT_LIST_DIR}/row_heights.h
    ${CMAKE_CURRENT_LIST_DIR}/row_worker_lane.cpp ${CMAKE_CURRENT_LIST_DIR}/row_worker_lane.h
    ${CMAKE_CURRENT_LIST_DIR}/ui_thread.h
    ${CMAKE_CURRENT_LIST_DIR}/reader_top_bar.cpp ${CMAKE_CURRENT_LIST_DIR}/reader_top_bar.h
    ${CMAKE_CURRENT_LIST_DIR}/row_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/row_layout.h
    ${CMAKE_CURRENT_LIST_DIR}/section_drawer.cpp ${CMAKE_CURRENT_LIST_DIR}/section_drawer.h
  LIBS Qt6::Widgets QCoro6::Core vmk_reader_model vmk_book_contents vmk_reader_controller vmk_preferences vmk_sync_controller
       vmk_database vmk_deep_links vmk_calendar vmk_l10n vmk_content_types vmk_platform vmk_text_tools vmk_ui_core
       vmk_enums)
