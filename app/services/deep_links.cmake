# Links into the reader from outside, and the shareable links of books and lines.
vmk_add_library(NAME vmk_deep_links
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/deep_linking_service.cpp ${CMAKE_CURRENT_LIST_DIR}/deep_linking_service.h
  LIBS Qt6::Core QCoro6::Core vmk_platform vmk_enums)
