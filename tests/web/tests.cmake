# The browser test: the page of a web build (scripts/build-web.sh) in headless chromium. It needs that
# build, Debian's chromium and puppeteer-core (both set up by the script), so it is asked for by name:
#   cmake --preset release -DQUIBBLO_WEB_TEST=ON && ctest --preset release -L web
option(QUIBBLO_WEB_TEST "Run the browser test against build/web" OFF)
if(QUIBBLO_WEB_TEST)
  add_test(NAME web.page
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-page-test.sh ${CMAKE_SOURCE_DIR}/build/web ${CMAKE_BINARY_DIR}/web-test $<TARGET_FILE:quibblo>)
  set_tests_properties(web.page PROPERTIES TIMEOUT 300 LABELS web)
  # The platform's services in the page: links, sharing, the review prompt, safe mode and the test ads
  # (an interstitial is due three minutes into a run by the game's clock, hence its time).
  add_test(NAME web.services
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-page-test.sh ${CMAKE_SOURCE_DIR}/build/web ${CMAKE_BINARY_DIR}/web-services-test
            $<TARGET_FILE:quibblo> services_test.cjs)
  set_tests_properties(web.services PROPERTIES TIMEOUT 720 LABELS web)
  # The page on a phone held in landscape, by touch alone: installable, full screen, the sound notice.
  add_test(NAME web.phone
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-page-test.sh ${CMAKE_SOURCE_DIR}/build/web ${CMAKE_BINARY_DIR}/web-phone-test
            $<TARGET_FILE:quibblo> phone_test.cjs)
  set_tests_properties(web.phone PROPERTIES TIMEOUT 300 LABELS web)
  # The page in the browser's language: Japanese from the first screen, its font fetched only then.
  add_test(NAME web.language
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-page-test.sh ${CMAKE_SOURCE_DIR}/build/web ${CMAKE_BINARY_DIR}/web-language-test
            $<TARGET_FILE:quibblo> language_test.cjs)
  set_tests_properties(web.language PROPERTIES TIMEOUT 300 LABELS web)
  # A mix kept on the desktop and shared as a link, opened in the page: its loops on the replay's samples.
  add_test(NAME web.link
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-page-test.sh ${CMAKE_SOURCE_DIR}/build/web ${CMAKE_BINARY_DIR}/web-link-test
            $<TARGET_FILE:quibblo> link_test.cjs)
  set_tests_properties(web.link PROPERTIES TIMEOUT 300 LABELS web)
  # A mix kept and the page reloaded (or its tab closed) at once, on a page slowed down: the mix stays.
  add_test(NAME web.keep
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-page-test.sh ${CMAKE_SOURCE_DIR}/build/web ${CMAKE_BINARY_DIR}/web-keep-test
            $<TARGET_FILE:quibblo> keep_test.cjs)
  set_tests_properties(web.keep PROPERTIES TIMEOUT 300 LABELS web)
endif()

# The page's assets (scripts/web-assets.py) on a small asset folder; it needs no web build, only the
# desktop's tools (sox, oggenc, libsndfile).
add_test(NAME web.assets COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/web_assets_test.py)
set_tests_properties(web.assets PROPERTIES TIMEOUT 120)
