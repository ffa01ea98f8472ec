# The table layer against shapelib's DBF reader (used only here).
target_link_libraries(table_bench PRIVATE table shp)
target_compile_definitions(table_bench PRIVATE
  CUSTOMER_GENERATOR="${CMAKE_SOURCE_DIR}/data/make_customer.py"
  BENCH_TABLE_DIR="${CMAKE_CURRENT_BINARY_DIR}/table_bench_tables")
