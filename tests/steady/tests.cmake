# The steady-state checks: no heap allocation per tick, frame, pointer move or audio callback, and no lock in
# the callback, in the scenes bench/ measures. A program of its own, since its operator new counts every
# allocation of the process (bench/shared/AllocCounter.cpp); the counts do not depend on timing, so a
# test can hold them at zero on a shared, noisy machine.
file(GLOB STEADY_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(quibblo_steady_tests ${STEADY_SOURCES})
quibblo_link(quibblo_steady_tests)
target_link_libraries(quibblo_steady_tests PRIVATE quibblo_measure GTest::gtest GTest::gtest_main)
target_compile_definitions(quibblo_steady_tests PRIVATE QUIBBLO_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets")
if(TARGET quibblo_assets)
  add_dependencies(quibblo_steady_tests quibblo_assets)
endif()
gtest_discover_tests(quibblo_steady_tests TEST_PREFIX steady. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
