# The window test presses a window's close button as a window manager would, through Xlib.
find_package(X11 REQUIRED)
target_link_libraries(quibblo_tests PRIVATE X11::X11)
