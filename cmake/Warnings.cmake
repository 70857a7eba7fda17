# Warnings for the engine's own targets; third-party headers come in as SYSTEM includes.
add_library(velt_warnings INTERFACE)
target_compile_options(velt_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers
  $<IF:$<CXX_COMPILER_ID:GNU>,-Wshadow=local,-Wshadow-uncaptured-local>)
# GCC's flow analysis gives false maybe-uninitialized reports inside the standard library when the
# sanitizers are on.
if(VELT_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(velt_warnings INTERFACE -Wno-maybe-uninitialized)
endif()
# In a unity build a source is included by the batch, and GCC takes a type of its anonymous namespace used
# by a class of the same source for one leaking out of a header.
if(VELT_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(velt_warnings INTERFACE -Wno-subobject-linkage)
endif()
if(VELT_WERROR)
  target_compile_options(velt_warnings INTERFACE -Werror)
endif()
