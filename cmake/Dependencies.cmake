# Every outside library the engine and its ports use; all come from Debian packages (scripts/setup.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(SDL2 REQUIRED)
find_package(Boost REQUIRED COMPONENTS context)

pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(ALUT REQUIRED IMPORTED_TARGET freealut)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(CAL3D REQUIRED IMPORTED_TARGET cal3d)

if(NOT VELT_FUZZ)
  # The sound tests encode their Ogg Vorbis fixtures.
  pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
  # The desktop test of the program looks at an X server's screen and clicks on it (XTest).
  pkg_check_modules(XTEST REQUIRED IMPORTED_TARGET x11 xtst)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  # The image tests make their foreign pictures with ImageMagick's convert at run time (package
  # imagemagick); without it those tests skip.
  find_program(VELT_IMAGEMAGICK_CONVERT convert)
  if(NOT VELT_IMAGEMAGICK_CONVERT)
    message(STATUS "ImageMagick's convert not found: the foreign-picture tests will skip")
  endif()
endif()

# Not needed by the build: the sample game's generators under tools/ encode its music with oggenc
# (vorbis-tools); their output is committed in data/.
find_program(VELT_OGGENC oggenc)
