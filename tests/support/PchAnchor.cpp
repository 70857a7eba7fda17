// The source the test programs' shared precompiled header is built beside (see tests/CMakeLists.txt).
