#include "graphics/DescriptionFile.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/DataStream.h"
#include "foundation/Exception.h"
#include "foundation/Tokenizer.h"
#include "graphics/Camera.h"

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
    Fatal("%s", what);
}

void DescriptionReader::Argument(const char* keyword, char (&token)[kLineSize]) {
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
    if (value == 0 && std::strcmp(token, "0") != 0) Error(Fault::kNotANumber, token);
    return value;
}

void DescriptionReader::LineEnds() {
    char token[kLineSize];
    if (rest && NextToken(token, rest)) Error(Fault::kUnknownParameter, token);
}

void DescriptionReader::ReadBlockLine(const char* keyword) {
    if (parallelBlocks && std::strcmp(keyword, "parallel") == 0) {
        camera.parallel = 1;
        inParallelBlock = true;
        return;
    }
    if (inParallelBlock) {
        static const char* const kNames[] = {"rx", "ry", "gb", "gf", "cb", "cf"};
        float* const fields[] = {&camera.rx, &camera.ry, &camera.gb, &camera.gf, &camera.cb, &camera.cf};
        for (int i = 0; i < 6; ++i) {
            if (std::strcmp(keyword, kNames[i]) == 0) {
                *fields[i] = Number(keyword);
                return;
            }
        }
        Error(Fault::kUnknownKeyword, keyword);
    }
    if (std::strcmp(keyword, "pos") == 0) {
        camera.pos = Point(keyword);
    } else if (std::strcmp(keyword, "aim") == 0) {
        aim = Point(keyword);
    } else if (std::strcmp(keyword, "fov") == 0) {
        camera.fov = Number(keyword);
    } else if (std::strcmp(keyword, "aspect") == 0) {
        camera.aspect = Number(keyword);
    } else if (std::strcmp(keyword, "p0") == 0) {
        p0 = Point(keyword);
    } else if (std::strcmp(keyword, "p1") == 0) {
        p1 = Point(keyword);
    } else if (std::strcmp(keyword, "p2") == 0) {
        p2 = Point(keyword);
    } else if (std::strcmp(keyword, "dist") == 0) {
        dist = Number(keyword);
    } else {
        Error(Fault::kUnknownKeyword, keyword);
    }
}

void DescriptionReader::Read(DataStream* stream) {
    char line[kLineSize];
    char keyword[kLineSize];
    bool inBlock = false;
    while (stream->ReadLine(line, kLineSize)) {
        ++lineNumber;
        rest = NextToken(keyword, line);
        if (!rest) continue;
        if (inBlock) {
            if (std::strcmp(keyword, "end") == 0) {
                inBlock = false;
                inParallelBlock = false;
                LineEnds();
            } else {
                ReadBlockLine(keyword);  // further tokens on a block line are passed over
            }
            continue;
        }
        Line own = ReadKeyword(keyword);
        if (own == Line::kSkipRest) continue;
        if (own == Line::kUnknown) {
            if (std::strcmp(keyword, "sx") == 0) {
                camera.sx = Integer(keyword);
            } else if (std::strcmp(keyword, "sy") == 0) {
                camera.sy = Integer(keyword);
            } else if (std::strcmp(keyword, "camera") == 0) {
                inBlock = true;
            } else if (std::strcmp(keyword, "origin") == 0) {
                origin = Point(keyword);
            } else if (std::strcmp(keyword, "scale") == 0) {
                scale = Number(keyword);
                if (scale == 0) scale = 1;
            } else {
                Error(Fault::kUnknownKeyword, keyword);
            }
        }
        LineEnds();
    }
    // A block the file leaves open ends with the file, as if its last line had been "end".
    if (inBlock) LineEnds();
}

void DescriptionReader::DerivePerspective() {
    camera.dir = aim - camera.pos;
    // Three points that span no plane give no distances: the near and far values stay as they are.
    Vector3 n = Cross(p1 - p0, p2 - p0);
    bool hasPlane = Dot(n, n) != 0;
    if (hasPlane) {
        n.Normalize();
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) hasPlane = false;
    }
    if (hasPlane) {
        camera.zFar = Dot(n, camera.pos) - Dot(n, p0);
        camera.zNear = dist + camera.zFar;
        if (camera.zNear > camera.zFar) std::swap(camera.zNear, camera.zFar);
        camera.zNear *= scale;
        camera.zFar *= scale;
    }
    camera.pos = (camera.pos - origin) * scale;
}
