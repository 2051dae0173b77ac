# The sync controller and its job queue.
vmk_add_library(NAME vmk_sync_controller
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sync_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_job.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_job.h
  LIBS Qt6::Core QCoro6::Core vmk_sync_services vmk_database vmk_calendar vmk_l10n vmk_platform vmk_db_connection
       vmk_enums)
