# The settings screen, the reader's quick settings, the appearance dialog and the
# language-column editor. Included by app/ui.
vmk_add_library(NAME vmk_settings
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/appearance_picker_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/appearance_picker_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/choice_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/choice_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/collapse_columns_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/collapse_columns_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/color_wheel.cpp ${CMAKE_CURRENT_LIST_DIR}/color_wheel.h
    ${CMAKE_CURRENT_LIST_DIR}/color_wheel_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/color_wheel_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/confirmation_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/confirmation_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/contrast_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/contrast_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/download_all_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/download_all_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/flow_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/flow_layout.h
    ${CMAKE_CURRENT_LIST_DIR}/font_size_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/font_size_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/language_combo_box.cpp ${CMAKE_CURRENT_LIST_DIR}/language_combo_box.h
    ${CMAKE_CURRENT_LIST_DIR}/language_dropdown_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/language_dropdown_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/main_language_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/main_language_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/presentation_mode_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/presentation_mode_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/quick_settings_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/quick_settings_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/reader_preview_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/reader_preview_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/reset_application_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/reset_application_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/section_icon.cpp ${CMAKE_CURRENT_LIST_DIR}/section_icon.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_icons.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_icons.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_page.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_page.h
    ${CMAKE_CURRENT_LIST_DIR}/show_divider_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/show_divider_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/square_button.cpp ${CMAKE_CURRENT_LIST_DIR}/square_button.h
    ${CMAKE_CURRENT_LIST_DIR}/symbol_button.cpp ${CMAKE_CURRENT_LIST_DIR}/symbol_button.h
    ${CMAKE_CURRENT_LIST_DIR}/theme_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/theme_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/toggle_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/toggle_widget.h
  LIBS Qt6::Widgets QCoro6::Core vmk_platform vmk_database vmk_l10n vmk_content_types vmk_preferences vmk_account
       vmk_sync_controller vmk_reader_model vmk_ui_core vmk_book_viewer vmk_enums vmk_sync_services)
