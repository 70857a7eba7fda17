# Linking the test, benchmark and fuzz programs against the engine's static libraries is a large part of a
# build with GNU ld; mold (scripts/setup.sh installs it) does the same work in a fraction of the time.
# Without it the default linker is used.
include(CheckLinkerFlag)
option(VELT_MOLD "Link with mold when the compiler can use it" ON)
if(VELT_MOLD)
  check_linker_flag(CXX "-fuse-ld=mold" VELT_HAVE_MOLD)
  if(VELT_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

# Every program records only the shared libraries it calls into. Without this each test program loaded all
# some 160 libraries the video decoder and the rest pull in (FFmpeg's codecs among them) whether it used them
# or not, and that load took longer than most tests themselves: CTest starts one process a test.
add_link_options(-Wl,--as-needed)
