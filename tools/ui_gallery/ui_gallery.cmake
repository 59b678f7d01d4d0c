# The gallery target; included by CMakeLists.txt here or by hook.cmake.
add_executable(ui_gallery ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(ui_gallery PRIVATE app)
set_target_properties(ui_gallery PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools/ui_gallery
  BUILD_RPATH ${FERROLYN_BUNDLE_DATA_DIR})
