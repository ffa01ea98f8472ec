target_link_libraries(resize_storm PRIVATE demo_main)
target_compile_definitions(resize_storm PRIVATE DEMO_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
