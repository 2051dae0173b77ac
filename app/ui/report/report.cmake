# The error report page and the hand-over of links to the system's handlers.
vmk_add_library(NAME vmk_report
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/language_chip.cpp ${CMAKE_CURRENT_LIST_DIR}/language_chip.h
    ${CMAKE_CURRENT_LIST_DIR}/report_page.cpp ${CMAKE_CURRENT_LIST_DIR}/report_page.h
    ${CMAKE_CURRENT_LIST_DIR}/url_launcher.cpp ${CMAKE_CURRENT_LIST_DIR}/url_launcher.h
  LIBS Qt6::Widgets Qt6::Gui QCoro6::Core vmk_engine vmk_platform vmk_l10n vmk_preferences vmk_content_types vmk_reader_model vmk_ui_core)
