target_link_libraries(browse_startup PRIVATE demo_main)
target_compile_definitions(browse_startup PRIVATE
  CUSTOMER_GENERATOR="${CMAKE_SOURCE_DIR}/data/make_customer.py"
  BENCH_TABLE_DIR="${CMAKE_CURRENT_BINARY_DIR}/browse_startup_tables")
