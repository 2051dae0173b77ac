# The home screen: the book grid, the calendar banner, the sync and download buttons,
# with the small platform pieces they need (connectivity, a repeating button, text
# that shrinks to fit).
if(TARGET vmk_home)
  return()
endif()
vmk_add_library(NAME vmk_home
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/banner_slot.cpp ${CMAKE_CURRENT_LIST_DIR}/banner_slot.h
    ${CMAKE_CURRENT_LIST_DIR}/book_grid.cpp ${CMAKE_CURRENT_LIST_DIR}/book_grid.h
    ${CMAKE_CURRENT_LIST_DIR}/book_tile.cpp ${CMAKE_CURRENT_LIST_DIR}/book_tile.h
    ${CMAKE_CURRENT_LIST_DIR}/circular_progress_indicator.cpp ${CMAKE_CURRENT_LIST_DIR}/circular_progress_indicator.h
    ${CMAKE_CURRENT_LIST_DIR}/date_picker_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/date_picker_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/download_button.cpp ${CMAKE_CURRENT_LIST_DIR}/download_button.h
    ${CMAKE_CURRENT_LIST_DIR}/download_progress_tile.cpp ${CMAKE_CURRENT_LIST_DIR}/download_progress_tile.h
    ${CMAKE_CURRENT_LIST_DIR}/home.cpp ${CMAKE_CURRENT_LIST_DIR}/home.h
    ${CMAKE_CURRENT_LIST_DIR}/home_icons.cpp ${CMAKE_CURRENT_LIST_DIR}/home_icons.h
    ${CMAKE_CURRENT_LIST_DIR}/home_state.cpp ${CMAKE_CURRENT_LIST_DIR}/home_state.h
    ${CMAKE_CURRENT_LIST_DIR}/refresh_indicator.cpp ${CMAKE_CURRENT_LIST_DIR}/refresh_indicator.h
    ${CMAKE_CURRENT_LIST_DIR}/season_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/season_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_button.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_button.h
    ${CMAKE_CURRENT_LIST_DIR}/../core/connectivity.cpp ${CMAKE_CURRENT_LIST_DIR}/../core/connectivity.h
    ${CMAKE_CURRENT_LIST_DIR}/../core/fit_text_label.cpp ${CMAKE_CURRENT_LIST_DIR}/../core/fit_text_label.h
    ${CMAKE_CURRENT_LIST_DIR}/../core/long_press_button.cpp ${CMAKE_CURRENT_LIST_DIR}/../core/long_press_button.h
    ${CMAKE_CURRENT_LIST_DIR}/../core/window_control.cpp ${CMAKE_CURRENT_LIST_DIR}/../core/window_control.h
  LIBS Qt6::Widgets Qt6::Network QCoro6::Core vmk_platform vmk_engine vmk_database vmk_calendar vmk_l10n
       vmk_content_types vmk_sync_controller vmk_sync_services vmk_preferences vmk_account vmk_reader_model
       vmk_deep_links vmk_theme)
