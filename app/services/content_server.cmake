# The content server's client: the signed sync exchange, its request objects and
# builders, the gzip hooks and the installation identity it sends.
vmk_add_library(NAME vmk_sync_services
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/crypt.cpp ${CMAKE_CURRENT_LIST_DIR}/crypt.h
    ${CMAKE_CURRENT_LIST_DIR}/error_text.cpp ${CMAKE_CURRENT_LIST_DIR}/error_text.h
    ${CMAKE_CURRENT_LIST_DIR}/gzip_interceptor.cpp ${CMAKE_CURRENT_LIST_DIR}/gzip_interceptor.h
    ${CMAKE_CURRENT_LIST_DIR}/json_text.cpp ${CMAKE_CURRENT_LIST_DIR}/json_text.h
    ${CMAKE_CURRENT_LIST_DIR}/service.cpp ${CMAKE_CURRENT_LIST_DIR}/service.h
    ${CMAKE_CURRENT_LIST_DIR}/session_manager.cpp ${CMAKE_CURRENT_LIST_DIR}/session_manager.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_condition.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_condition.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_document.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_document.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_filter_group.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_filter_group.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_request.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_request.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_request_builder.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_request_builder.h
  LIBS Qt6::Core Qt6::Concurrent Qt6::Network QCoro6::Core QCoro6::Network ZLIB::ZLIB vmk_platform vmk_database
       vmk_db_connection vmk_enums)
