# The first-launch tour, with the pictures of its pages built into the library.
vmk_add_library(NAME vmk_introduction
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fitted_image.cpp ${CMAKE_CURRENT_LIST_DIR}/fitted_image.h
    ${CMAKE_CURRENT_LIST_DIR}/introduction_screens.cpp ${CMAKE_CURRENT_LIST_DIR}/introduction_screens.h
    ${CMAKE_CURRENT_LIST_DIR}/page_dots.cpp ${CMAKE_CURRENT_LIST_DIR}/page_dots.h
    ${CMAKE_CURRENT_LIST_DIR}/tour_button.cpp ${CMAKE_CURRENT_LIST_DIR}/tour_button.h
    ${CMAKE_CURRENT_LIST_DIR}/web_app_text.cpp ${CMAKE_CURRENT_LIST_DIR}/web_app_text.h
  LIBS Qt6::Widgets vmk_platform vmk_l10n vmk_preferences vmk_sync_controller vmk_ui_core vmk_report vmk_settings)
qt_add_resources(vmk_introduction vmk_introduction_images
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}
  FILES
    ${PROJECT_SOURCE_DIR}/assets/images/features/Choose_Language.png
    ${PROJECT_SOURCE_DIR}/assets/images/features/Cross_Platform.png
    ${PROJECT_SOURCE_DIR}/assets/images/features/Cloud_Sync.png
    ${PROJECT_SOURCE_DIR}/assets/images/features/Multilingual_Support.png
    ${PROJECT_SOURCE_DIR}/assets/images/features/Transliteration.png
    ${PROJECT_SOURCE_DIR}/assets/images/features/Report_Issue.png
    ${PROJECT_SOURCE_DIR}/assets/images/features/Web_App.png)
