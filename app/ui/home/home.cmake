# The home screen: the book grid, the calendar banner, the sync and download buttons.
vmk_add_library(NAME vmk_home
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/banner_slot.cpp ${CMAKE_CURRENT_LIST_DIR}/banner_slot.h
    ${CMAKE_CURRENT_LIST_DIR}/book_grid.cpp ${CMAKE_CURRENT_LIST_DIR}/book_grid.h
    ${CMAKE_CURRENT_LIST_DIR}/book_tile.cpp ${CMAKE_CURRENT_LIST_DIR}/book_tile.h
    ${CMAKE_CURRENT_LIST_DIR}/date_picker_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/date_picker_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/download_button.cpp ${CMAKE_CURRENT_LIST_DIR}/download_button.h
    ${CMAKE_CURRENT_LIST_DIR}/download_progress_tile.cpp ${CMAKE_CURRENT_LIST_DIR}/download_progress_tile.h
    ${CMAKE_CURRENT_LIST_DIR}/home.cpp ${CMAKE_CURRENT_LIST_DIR}/home.h
    ${CMAKE_CURRENT_LIST_DIR}/home_icons.cpp ${CMAKE_CURRENT_LIST_DIR}/home_icons.h
    ${CMAKE_CURRENT_LIST_DIR}/home_state.cpp ${CMAKE_CURRENT_LIST_DIR}/home_state.h
    ${CMAKE_CURRENT_LIST_DIR}/refresh_indicator.cpp ${CMAKE_CURRENT_LIST_DIR}/refresh_indicator.h
    ${CMAKE_CURRENT_LIST_DIR}/season_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/season_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_button.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_button.h
  LIBS Qt6::Widgets Qt6::Network QCoro6::Core vmk_platform vmk_engine vmk_database vmk_calendar vmk_l10n
       vmk_sync_controller vmk_sync_services vmk_preferences vmk_account vmk_reader_model vmk_deep_links vmk_ui_core
       vmk_enums)
