#pragma once
// The line reader that camera files and background descriptions share: counted lines of tokens, the
// top-level keywords of a camera (reference screen size, the camera block, origin and scale) and the
// camera block itself. A background description adds its own top-level keywords and the parallel form of
// the block through a subclass. Every error is fatal and names the keyword or token, the file and the line.

#include <cstdint>

#include "base/Math3D.h"

class DataStream;
struct Camera;

class DescriptionReader {
public:
    static constexpr int kLineSize = 1024;

    // parallelBlocks: a "parallel" line in the camera block switches it to the parallel keywords.
    DescriptionReader(Camera* pCamera, const char* path, bool parallelBlocks);
    virtual ~DescriptionReader() = default;
    DescriptionReader(const DescriptionReader&) = delete;
    DescriptionReader& operator=(const DescriptionReader&) = delete;

    void Read(DataStream* stream);
    // The perspective camera from what was read: the direction from the eye to the aim point, the near and
    // far distances from the eye to the reference plane p0, p1, p2 (kept when the points span no plane),
    // then the eye moved by the origin, eye and distances scaled.
    void DerivePerspective();

    // The locals the camera is derived from after reading.
    Vector3 aim, p0, p1, p2, origin;
    float dist = 0, scale = 1;

protected:
    enum class Line {
        kUnknown,   // not a keyword of the subclass
        kComplete,  // read; nothing may follow
        kSkipRest,  // read; the rest of the line is passed over
    };
    // A top-level keyword of the subclass, tested before the camera's own.
    virtual Line ReadKeyword(const char* /*keyword*/) { return Line::kUnknown; }

    // "Background::Load() : <text>" with the file and the line.
    [[noreturn]] void Fail(const char* text) const;
    // The next token, which the keyword needs.
    void Argument(const char* keyword, char (&token)[kLineSize]);
    float Number(const char* keyword);
    Vector3 Point(const char* keyword);
    // As by atoi; 0 only from the token "0".
    int32_t Integer(const char* keyword);

    Camera& camera;
    const char* fileName;
    int lineNumber = 0;
    const char* rest = nullptr;

private:
    enum class Fault { kMissing, kUnknownParameter, kUnknownKeyword, kNotANumber };
    [[noreturn]] void Error(Fault fault, const char* what) const;
    void LineEnds();
    void ReadBlockLine(const char* keyword);

    bool parallelBlocks;
    bool inParallelBlock = false;
};
