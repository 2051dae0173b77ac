# The account back end: the holder of its state, over the platform options and the small
# Firebase layer (app registry, authentication) the account screens go through.
vmk_add_library(NAME vmk_account
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/firebase_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/firebase_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/snack_bar.h
  LIBS Qt6::Core QCoro6::Core vmk_firebase vmk_firebase_options vmk_platform vmk_l10n vmk_enums)
