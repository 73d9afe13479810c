# Tree construction builds the document arena.
target_link_libraries(ombrix_html PUBLIC ombrix::dom)
