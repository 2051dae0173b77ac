# The settings: the preferences controller and the default role colours it starts from.
vmk_add_library(NAME vmk_preferences
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/preference_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/preference_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/default_book_appearance_colors.cpp ${CMAKE_CURRENT_LIST_DIR}/default_book_appearance_colors.h
    ${CMAKE_CURRENT_LIST_DIR}/role_map.h
  LIBS Qt6::Core Qt6::Gui QCoro6::Core vmk_platform vmk_content_types vmk_l10n vmk_account vmk_enums)
