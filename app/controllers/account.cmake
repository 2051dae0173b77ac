# The account back end: the holder of its state, the platform options and the small
# Firebase layer (app registry, authentication) the account screens go through.
set(_vmk_app_dir ${CMAKE_CURRENT_LIST_DIR}/..)
vmk_add_library(NAME vmk_account
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/firebase_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/firebase_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/snack_bar.h
    ${_vmk_app_dir}/firebase_options.cpp ${_vmk_app_dir}/firebase_options.h
    ${_vmk_app_dir}/services/firebase/firebase.cpp ${_vmk_app_dir}/services/firebase/firebase.h
    ${_vmk_app_dir}/services/firebase/firebase_app.h
    ${_vmk_app_dir}/services/firebase/firebase_auth.cpp ${_vmk_app_dir}/services/firebase/firebase_auth.h
    ${_vmk_app_dir}/services/firebase/firebase_auth_exception.h
    ${_vmk_app_dir}/services/firebase/firebase_exception.cpp ${_vmk_app_dir}/services/firebase/firebase_exception.h
    ${_vmk_app_dir}/services/firebase/firebase_options.h
    ${_vmk_app_dir}/services/firebase/firebase_user.h
  LIBS Qt6::Core QCoro6::Core vmk_platform vmk_l10n vmk_enums)
