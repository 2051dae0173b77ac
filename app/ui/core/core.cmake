# What the screens share: the colour schemes, the text theme and fonts, the navigator and
# its routes' licence texts, icons drawn as vectors, and the small platform pieces
# (connectivity, window control, keeping the screen awake, a repeating button, text that
# shrinks to fit, a progress ring).
vmk_add_library(NAME vmk_ui_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_theme.cpp ${CMAKE_CURRENT_LIST_DIR}/app_theme.h
    ${CMAKE_CURRENT_LIST_DIR}/back_arrow.h
    ${CMAKE_CURRENT_LIST_DIR}/button_text.h
    ${CMAKE_CURRENT_LIST_DIR}/circular_progress_indicator.cpp ${CMAKE_CURRENT_LIST_DIR}/circular_progress_indicator.h
    ${CMAKE_CURRENT_LIST_DIR}/connectivity.cpp ${CMAKE_CURRENT_LIST_DIR}/connectivity.h
    ${CMAKE_CURRENT_LIST_DIR}/fit_text_label.cpp ${CMAKE_CURRENT_LIST_DIR}/fit_text_label.h
    ${CMAKE_CURRENT_LIST_DIR}/license_registry.cpp ${CMAKE_CURRENT_LIST_DIR}/license_registry.h
    ${CMAKE_CURRENT_LIST_DIR}/long_press_button.cpp ${CMAKE_CURRENT_LIST_DIR}/long_press_button.h
    ${CMAKE_CURRENT_LIST_DIR}/navigator.cpp ${CMAKE_CURRENT_LIST_DIR}/navigator.h
    ${CMAKE_CURRENT_LIST_DIR}/painted_icon.cpp ${CMAKE_CURRENT_LIST_DIR}/painted_icon.h
    ${CMAKE_CURRENT_LIST_DIR}/raised_button.h
    ${CMAKE_CURRENT_LIST_DIR}/scheme_watch.cpp ${CMAKE_CURRENT_LIST_DIR}/scheme_watch.h
    ${CMAKE_CURRENT_LIST_DIR}/text_ink.h
    ${CMAKE_CURRENT_LIST_DIR}/text_font.cpp ${CMAKE_CURRENT_LIST_DIR}/text_font.h
    ${CMAKE_CURRENT_LIST_DIR}/text_theme.cpp ${CMAKE_CURRENT_LIST_DIR}/text_theme.h
    ${CMAKE_CURRENT_LIST_DIR}/wakelock.cpp ${CMAKE_CURRENT_LIST_DIR}/wakelock.h
    ${CMAKE_CURRENT_LIST_DIR}/window_control.cpp ${CMAKE_CURRENT_LIST_DIR}/window_control.h
  LIBS Qt6::Widgets QCoro6::Core vmk_engine vmk_platform vmk_preferences vmk_content_types)
