// Camera-path files under arbitrary bytes: read and compiled as Load reads them, written back, read again,
// and sampled at ordinary and awkward times.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/CameraPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > CameraPath::kMaxFileSize) return 0;
    CameraPath path;
    path.Parse(std::string(reinterpret_cast<const char*>(data), size));
    CameraPath again;
    again.Parse(path.Format());
    path.Start(0);
    for (double t : {0.0, 0.4, 1.0, 2.75, -3.5, 1e12, static_cast<double>(NAN)}) {
        Vector3 p;
        Quaternion q;
        path.GetPos(t, &p);
        path.GetDir(t, &q);
    }
    path.Stop();
    path.SelectPoint(0, 0, 0);
    path.DeletePoint(false);
    path.AddPoint(1, 2, 3, 0, 0, 0, 1);
    return 0;
}
