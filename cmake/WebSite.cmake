# The browser build's site (build/web/site): our page, train-game.js, and the program and the
# content package gzip-compressed (the page unpacks them as they arrive, so any static server will
# do). Included from app/CMakeLists.txt for the web preset.
target_sources(train-game PRIVATE ${CMAKE_SOURCE_DIR}/app/BrowserMain.cpp)
set(TRAIN_WEB_SITE "${CMAKE_BINARY_DIR}/site")
set_target_properties(train-game PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/out")
target_link_options(train-game PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB
  -sINITIAL_MEMORY=268435456
  -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=[callMain,FS,addRunDependency,removeRunDependency,UTF8ToString]"
  "-sEXPORTED_FUNCTIONS=[_main,_train_touches]"
  -lopenal -lidbfs.js)

add_custom_command(TARGET train-game POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TRAIN_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/out/train-game.js ${TRAIN_WEB_SITE}/train-game.js
  COMMAND sh -c "gzip -9 -n -c '${CMAKE_BINARY_DIR}/out/train-game.wasm' > '${TRAIN_WEB_SITE}/train-game.wasm.gz'"
  VERBATIM)

# The page, and the content package (repacked whenever a content file is newer than it).
add_custom_target(web-site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TRAIN_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/web/page ${TRAIN_WEB_SITE}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web-package.sh ${CMAKE_SOURCE_DIR}/content ${TRAIN_WEB_SITE}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/web/site_manifest.py ${TRAIN_WEB_SITE} ${CMAKE_BINARY_DIR}/out/train-game.wasm
  DEPENDS train-game
  VERBATIM)
