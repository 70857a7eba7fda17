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
if(VELT_WERROR)
  target_compile_options(velt_warnings INTERFACE -Werror)
endif()

# velt_add_library(name dir...): a static library of every .cpp below the given folders.
function(velt_add_library name)
  set(sources)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # A folder that has no code yet still gives a (empty) library, so its users link unchanged.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "")
    set(sources ${empty})
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PRIVATE velt_warnings)
endfunction()
