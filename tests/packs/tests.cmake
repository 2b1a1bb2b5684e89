# The stage pack tests write PNGs of their own, the largest a row at a time through zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(quibblo_tests PRIVATE ZLIB::ZLIB)
