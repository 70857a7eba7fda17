/*
 * Reads a camera description line by line and turns the result into a perspective camera. Read
 * splits a line into its keyword and the unread remainder, kept in rest; Number, Point and Integer
 * take their tokens from there and move rest on, and LineEnds rejects what is left over. Keywords
 * are looked up in tables whose rows store the parsed value, with a separate path for lines inside
 * the camera block. Values that depend on one another wait in the reader's own members, so
 * DerivePerspective has to run after Read.
 */
#include "graphics/DescriptionFile.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "base/NamedRows.h"
#include "foundation/DataStream.h"
#include "foundation/Exception.h"
#include "foundation/Tokenizer.h"
#include "graphics/Camera.h"

namespace {

// One keyword of a description file and what reads its arguments into the reader.
struct CameraKeyword {
    const char* name;
    void (*read)(DescriptionReader& reader, const char* keyword);
};

}  // namespace

// Keeps the camera by reference and the path by pointer, so both must outlive the reader. A null
// path is reported as an empty name.
DescriptionReader::DescriptionReader(Camera* pCamera, const char* path, bool parallel)
    : camera(*pCamera), fileName(path ? path : ""), parallelBlocks(parallel) {}

void DescriptionReader::Fail(const char* text) const {
    Fatal("Background::Load() : %s\nfile \"%s\", line %d", text, fileName, lineNumber);
}

void DescriptionReader::Error(Fault fault, const char* what) const {
    switch (fault) {
    case Fault::kMissing:
        Fatal("Background::Load() : missing parameter for \"%s\" keyword\nfile \"%s\", line %d", what, fileName,
              lineNumber);
    case Fault::kUnknownParameter:
        Fatal("Background::Load() : unknown parameter \"%s\"\nfile \"%s\", line %d", what, fileName, lineNumber);
    case Fault::kUnknownKeyword:
        Fatal("Background::Load() : unknown keyword \"%s\"\nfile \"%s\", line %d", what, fileName, lineNumber);
    case Fault::kNotANumber:
        Fatal("Background::Load() : expected number, found \"%s\"\nfile \"%s\", line %d", what, fileName, lineNumber);
    }
    // The four faults above end in their own Fatal. This call keeps the noreturn promise for any
    // other value.
    Fatal("%s", what);
}

void DescriptionReader::Argument(const char* keyword, char (&token)[kLineSize]) {
    // A null rest means the line held no further token, so the keyword lacks a parameter.
    rest = NextToken(token, rest);
    if (!rest) Error(Fault::kMissing, keyword);
}

float DescriptionReader::Number(const char* keyword) {
    char token[kLineSize];
    Argument(keyword, token);
    float value = 0;
    if (!ParseFloat(token, &value)) Error(Fault::kNotANumber, token);
    return value;
}

Vector3 DescriptionReader::Point(const char* keyword) {
    Vector3 p;
    p.x = Number(keyword);
    p.y = Number(keyword);
    p.z = Number(keyword);
    return p;
}

int32_t DescriptionReader::Integer(const char* keyword) {
    char token[kLineSize];
    Argument(keyword, token);
    int32_t value = TextToInt(token);
    // Text that is no number also converts to 0, so a zero result counts only when the token is
    // exactly "0"; "00" is refused.
    if (value == 0 && std::strcmp(token, "0") != 0) Error(Fault::kNotANumber, token);
    return value;
}

void DescriptionReader::LineEnds() {
    char token[kLineSize];
    // rest is null after a blank line, which can be the last line read when Read makes its closing
    // call.
    if (rest && NextToken(token, rest)) Error(Fault::kUnknownParameter, token);
}

void DescriptionReader::ReadBlockLine(const char* keyword) {
    // Without parallelBlocks this word falls through to the table below and ends as an unknown
    // keyword.
    if (parallelBlocks && std::strcmp(keyword, "parallel") == 0) {
        camera.parallel = 1;
        inParallelBlock = true;
        return;
    }
    if (inParallelBlock) {
        // Names and fields are paired by index, so both lists must keep the same order: "gb" is
        // entry 2 and fills camera.gb.
        static const char* const kNames[] = {"rx", "ry", "gb", "gf", "cb", "cf"};
        float* const fields[] = {&camera.rx, &camera.ry, &camera.gb, &camera.gf, &camera.cb, &camera.cf};
        for (int i = 0; i < 6; ++i) {
            if (std::strcmp(keyword, kNames[i]) == 0) {
                *fields[i] = Number(keyword);
                return;
            }
        }
        // Error does not return, so the perspective keywords below are out of reach once the block
        // is parallel.
        Error(Fault::kUnknownKeyword, keyword);
    }
    static constexpr CameraKeyword kKeywords[] = {
        {"pos", [](DescriptionReader& r, const char* k) { r.camera.pos = r.Point(k); }},
        {"aim", [](DescriptionReader& r, const char* k) { r.aim = r.Point(k); }},
        {"fov", [](DescriptionReader& r, const char* k) { r.camera.fov = r.Number(k); }},
        {"aspect", [](DescriptionReader& r, const char* k) { r.camera.aspect = r.Number(k); }},
        {"p0", [](DescriptionReader& r, const char* k) { r.p0 = r.Point(k); }},
        {"p1", [](DescriptionReader& r, const char* k) { r.p1 = r.Point(k); }},
        {"p2", [](DescriptionReader& r, const char* k) { r.p2 = r.Point(k); }},
        {"dist", [](DescriptionReader& r, const char* k) { r.dist = r.Number(k); }},
    };
    static_assert(NamedRowsUnique(kKeywords));
    if (const CameraKeyword* row = FindNamedRow(kKeywords, keyword))
        row->read(*this, keyword);
    else
        Error(Fault::kUnknownKeyword, keyword);
}

void DescriptionReader::Read(DataStream* stream) {
    // The keywords outside the camera block ("camera" opens it).
    static constexpr CameraKeyword kKeywords[] = {
        {"sx", [](DescriptionReader& r, const char* k) { r.camera.sx = r.Integer(k); }},
        {"sy", [](DescriptionReader& r, const char* k) { r.camera.sy = r.Integer(k); }},
        {"origin", [](DescriptionReader& r, const char* k) { r.origin = r.Point(k); }},
        {"scale",
         [](DescriptionReader& r, const char* k) {
             r.scale = r.Number(k);
             // A scale of 0 would collapse the eye position and both distances to zero in
             // DerivePerspective, so it is read as 1.
             if (r.scale == 0) r.scale = 1;
         }},
    };
    static_assert(NamedRowsUnique(kKeywords));
    char line[kLineSize];
    char keyword[kLineSize];
    bool inBlock = false;
    while (stream->ReadLine(line, kLineSize)) {
        // Counted before the blank-line test, so that reported line numbers match the file.
        ++lineNumber;
        rest = NextToken(keyword, line);
        if (!rest) continue;
        if (inBlock) {
            if (std::strcmp(keyword, "end") == 0) {
                inBlock = false;
                // The next camera block starts with the perspective keywords again;
                // camera.parallel stays set.
                inParallelBlock = false;
                LineEnds();
            } else {
                ReadBlockLine(keyword);  // further tokens on a block line are passed over
            }
            continue;
        }
        // The subclass goes first and can therefore take over a camera keyword. kComplete skips
        // the lookup but still passes through LineEnds.
        Line own = ReadKeyword(keyword);
        if (own == Line::kSkipRest) continue;
        if (own == Line::kUnknown) {
            if (std::strcmp(keyword, "camera") == 0)
                inBlock = true;
            else if (const CameraKeyword* row = FindNamedRow(kKeywords, keyword))
                row->read(*this, keyword);
            else
                Error(Fault::kUnknownKeyword, keyword);
        }
        LineEnds();
    }
    // A block the file leaves open ends with the file, as if its last line had been "end".
    if (inBlock) LineEnds();
}

void DescriptionReader::DerivePerspective() {
    // Taken from the eye as read, before the last line moves it; aim is never shifted by origin.
    // The vector is not normalized.
    camera.dir = aim - camera.pos;
    // Three points that span no plane give no distances: the near and far values stay as they are.
    Vector3 n = Cross(p1 - p0, p2 - p0);
    // The cross product is zero when the points coincide or lie on one line.
    bool hasPlane = Dot(n, n) != 0;
    if (hasPlane) {
        n.Normalize();
        // Normalizing an extremely short or long vector can still give infinities or NaN, which
        // would spread into both distances.
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) hasPlane = false;
    }
    if (hasPlane) {
        // Signed distance from the plane to the eye along n, whose sign follows the order of p0,
        // p1 and p2. With the eye at z 0, the plane at z 10 and n = (0, 0, -1), zFar is 0 - (-10)
        // = 10; a dist of 6 makes zNear 16, and the swap leaves 10 and 16.
        camera.zFar = Dot(n, camera.pos) - Dot(n, p0);
        camera.zNear = dist + camera.zFar;
        if (camera.zNear > camera.zFar) std::swap(camera.zNear, camera.zFar);
        camera.zNear *= scale;
        camera.zFar *= scale;
    }
    camera.pos = (camera.pos - origin) * scale;
}
