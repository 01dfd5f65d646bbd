# The desktop's operating-system seam (platform/os/desktop_os.cpp): fonts through fontconfig, and the
# build's source tree with the build's synthesised sounds as the last place the game looks for its assets
# (a developer's binary moved out of build/).
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(craterrun_platform PRIVATE PkgConfig::FONTCONFIG)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/os/desktop_os.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS CRATERRUN_SOURCE_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets"
                      CRATERRUN_BUILD_ASSET_DIR="${CMAKE_BINARY_DIR}/assets")
