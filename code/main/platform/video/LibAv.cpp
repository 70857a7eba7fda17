#include "platform/video/LibAv.h"

#include <dlfcn.h>

#include <mutex>

namespace platform::video {

namespace {

#define VELT_STRINGIFY_VALUE(x) #x
#define VELT_STRINGIFY(x) VELT_STRINGIFY_VALUE(x)

// The libraries by the names of the versions the program was built against, their dependencies first.
struct Library {
    const char* soname;
    void* handle;
};
Library avutil{"libavutil.so." VELT_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), nullptr};
Library swresample{"libswresample.so." VELT_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR), nullptr};
Library swscale{"libswscale.so." VELT_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), nullptr};
Library avcodec{"libavcodec.so." VELT_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), nullptr};
Library avformat{"libavformat.so." VELT_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), nullptr};

bool Open() {
    for (Library* library : {&avutil, &swresample, &swscale, &avcodec, &avformat}) {
        // Kept open for the program's life: the functions are called until it ends.
        library->handle = dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (!library->handle) return false;
    }
    return true;
}

}  // namespace

const LibAv* LoadLibAv() {
    static LibAv libAv;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!Open()) return;
        bool complete = true;
#define VELT_LIBAV_LOOKUP(library, name)                                            \
    libAv.name = reinterpret_cast<decltype(&::name)>(dlsym(library.handle, #name)); \
    complete = complete && libAv.name != nullptr;
        VELT_LIBAV_FUNCTIONS(VELT_LIBAV_LOOKUP)
#undef VELT_LIBAV_LOOKUP
        loaded = complete;
    });
    return loaded ? &libAv : nullptr;
}

}  // namespace platform::video
