# The interface's colour schemes, text theme and text fonts. Included by app/ui/core;
# the guard lets a test folder pull it in on its own while app/ui is not built yet.
if(TARGET vmk_theme)
  return()
endif()
vmk_add_library(NAME vmk_theme
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_theme.cpp ${CMAKE_CURRENT_LIST_DIR}/app_theme.h
    ${CMAKE_CURRENT_LIST_DIR}/scheme_watch.cpp ${CMAKE_CURRENT_LIST_DIR}/scheme_watch.h
    ${CMAKE_CURRENT_LIST_DIR}/text_font.cpp ${CMAKE_CURRENT_LIST_DIR}/text_font.h
    ${CMAKE_CURRENT_LIST_DIR}/text_theme.cpp ${CMAKE_CURRENT_LIST_DIR}/text_theme.h
  LIBS Qt6::Widgets vmk_preferences vmk_content_types)
