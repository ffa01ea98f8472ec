target_link_libraries(memo_paint_bench PRIVATE controls)
target_compile_definitions(memo_paint_bench PRIVATE
  BENCH_TABLE_DIR="${CMAKE_CURRENT_BINARY_DIR}/memo_paint_tables")
