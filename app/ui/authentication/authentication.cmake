# The account screens: sign in, sign up and the password-reset request.
vmk_add_library(NAME vmk_authentication
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/account_patterns.cpp ${CMAKE_CURRENT_LIST_DIR}/account_patterns.h
    ${CMAKE_CURRENT_LIST_DIR}/account_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/account_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/forgot_password_page.cpp ${CMAKE_CURRENT_LIST_DIR}/forgot_password_page.h
    ${CMAKE_CURRENT_LIST_DIR}/form_field.cpp ${CMAKE_CURRENT_LIST_DIR}/form_field.h
    ${CMAKE_CURRENT_LIST_DIR}/sign_in_page.cpp ${CMAKE_CURRENT_LIST_DIR}/sign_in_page.h
    ${CMAKE_CURRENT_LIST_DIR}/sign_up_page.cpp ${CMAKE_CURRENT_LIST_DIR}/sign_up_page.h
  LIBS Qt6::Widgets QCoro6::Core vmk_platform vmk_l10n vmk_account vmk_ui_core)
