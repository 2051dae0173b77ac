# The font provider: the families in which content text is drawn, below the content
# types that name their families by it.
vmk_add_library(NAME vmk_font_provider
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/font_provider.cpp ${CMAKE_CURRENT_LIST_DIR}/font_provider.h
  LIBS Qt6::Core Qt6::Gui)
