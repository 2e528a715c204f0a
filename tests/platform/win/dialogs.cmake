# Tests of resources, dialogs and controls.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
quill_add_resource_library(quillrestest SCRIPTS data/restest_lib.rc)
quill_add_resources(win_resource_test_program SCRIPTS data/restest_program.rc)
quill_test(NAME win_resource_test
  SOURCES resource_test.cpp
  LIBS quill_win win_resource_test_program
  LABELS unit)
add_dependencies(win_resource_test quillrestest quilldlg quillbmp)
quill_add_resources(win_dialog_test_resources SCRIPTS dialog_test.rc)
quill_test(NAME win_dialog_test
  SOURCES dialog_test.cpp
  LIBS quill_win win_dialog_test_resources Qt6::Widgets
  LABELS unit)
target_include_directories(win_dialog_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/win/src)
# Runs on Qt's xcb platform over an Xvfb of its own, started by the test; reads window
# properties with xcb.
quill_test(NAME win_activation_x11_test
  SOURCES activation_x11_test.cpp
  LIBS quill_win win_dialog_test_resources Qt6::Widgets xcb
  LABELS unit)
quill_test(NAME win_propsheet_test
  SOURCES propsheet_test.cpp
  LIBS quill_win win_dialog_test_resources
  LABELS unit)
quill_test(NAME win_commdlg_test
  SOURCES commdlg_test.cpp
  LIBS quill_win
  LABELS unit)
quill_test(NAME win_controls_test
  SOURCES controls_test.cpp
  LIBS quill_win Qt6::Widgets
  LABELS unit)
# The test reaches the widgets behind controls to give them a hand's input.
target_include_directories(win_controls_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/win/src)
quill_benchmark(NAME win_listview_bench
  SOURCES listview_bench.cpp
  LIBS quill_win)
quill_test(NAME win_print_setup_test
  SOURCES print_setup_test.cpp
  LIBS quill_win
  LABELS unit)
quill_test(NAME win_global_memory_test
  SOURCES global_memory_test.cpp
  LIBS quill_win
  LABELS unit)
