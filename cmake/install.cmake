# `cmake --install build --prefix P`: the game under P/bin, its files (with the synthesised sounds) under
# P/share/craterrun/assets, where the installed binary looks for them (platform/os.h), and the desktop
# entry, icon and AppStream metadata where desktops find them.
set(CRATERRUN_APP_ID io.craterrun.CraterRun)
set(CRATERRUN_INSTALLED_ASSETS share/craterrun/assets)  # beside bin/, as findAssetFolders expects

# The release in the metadata is the game's own version.
file(STRINGS ${CMAKE_SOURCE_DIR}/state/game_version.h version_line REGEX "kGameVersion = \"[^\"]+\"")
string(REGEX REPLACE ".*kGameVersion = \"([^\"]+)\".*" "\\1" CRATERRUN_VERSION "${version_line}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/${CRATERRUN_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${CRATERRUN_APP_ID}.metainfo.xml @ONLY)

install(TARGETS craterrun RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CRATERRUN_INSTALLED_ASSETS})
if(TARGET craterrun_sounds)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/sounds/ DESTINATION ${CRATERRUN_INSTALLED_ASSETS}/sounds
          FILES_MATCHING PATTERN "*.wav")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${CRATERRUN_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${CRATERRUN_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${CRATERRUN_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The installed-game test installs this build into a temporary prefix.
target_compile_definitions(craterrun_tests PRIVATE
  CRATERRUN_CMAKE="${CMAKE_COMMAND}"
  CRATERRUN_BUILD_DIR="${CMAKE_BINARY_DIR}"
  CRATERRUN_APP_ID="${CRATERRUN_APP_ID}")
