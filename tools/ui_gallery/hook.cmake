# Adds tools/ui_gallery to a configure of the project without editing the
# top-level CMakeLists.txt: the call is deferred until the top directory is
# done, when the `app` target exists.
#   cmake -S . -B build -DCMAKE_PROJECT_INCLUDE=$PWD/tools/ui_gallery/hook.cmake
# Deferred arguments are expanded when the call runs, hence the variable.
set(FERROLYN_UI_GALLERY_DIR ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL include ${FERROLYN_UI_GALLERY_DIR}/ui_gallery.cmake)
