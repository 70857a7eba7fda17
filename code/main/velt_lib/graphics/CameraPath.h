#pragma once
// Camera paths: a closed, timed spline through key points, flown by the view in cut-scenes. Each key point
// has a position and a rotation and the key points are one segment time apart; a point whose w is not 0 is
// a break point, where a run of the spline ends and the gap to the next point is not flown. Scripts build
// and edit the one path camPath point by point, compile, draw, save, load, start and sample it.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Math3D.h"

struct CameraPathPoint {
    float x = 0, y = 0, z = 0;
    float w = 0;  // not 0: a break point
};
static_assert(sizeof(CameraPathPoint) == 16);

// One piece of a spline: values at its start and end and the second derivatives there. Position
// segments use the first three components of each group.
struct PathSegment {
    float start[4] = {};
    float end[4] = {};
    float d2Start[4] = {};
    float d2End[4] = {};
};
static_assert(sizeof(PathSegment) == 64);

class CameraPath {
public:
    static constexpr int kMinPoints = 5;  // fewer make no spline
    static constexpr size_t kMaxNameLength = 31;
    static constexpr size_t kMaxFileSize = 16 << 20;

    CameraPath() = default;
    ~CameraPath() { Clear(); }
    CameraPath(const CameraPath&) = delete;
    CameraPath& operator=(const CameraPath&) = delete;

    // Every key point and every compiled segment gone; the name stays.
    void Clear();
    // True for a path of 0 or at least 5 points. A missing, over-long or damaged file, or one naming more
    // points than it can hold, gives false and an empty path; 1 to 4 points are loaded but answer false.
    bool Load(const char* name);
    // The path as text ("C" locale); false below 5 points or when no place takes the file.
    bool Save(const char* name) const;
    // The path's text as Save writes it.
    std::string Format() const;
    // Reads a path's text as Load does; false when the count is more than the text can hold.
    bool Parse(const std::string& text);

    bool Start(double time);
    void Stop() { playing = false; }

    // Editing works only while the path is not playing; each edit compiles the path again.
    bool AddPoint(float px, float py, float pz, float rx, float ry, float rz, float rw);
    void ChangePoint(float px, float py, float pz, float rx, float ry, float rz, float rw);
    void DeletePoint(bool selectPrevious);
    void SelectPoint(float x, float y, float z);
    bool GetSelected(Vector3* position, Quaternion* rotation) const;

    // Both splines; false below 5 points, keeping the segments compiled before.
    bool Compile();
    // Samples while playing, at time - startTime, repeating every totalTime.
    bool GetPos(double time, Vector3* out) const;
    bool GetDir(double time, Quaternion* out) const;
    // The spline, its break points and the view frames along it, as debug lines.
    void Draw();

    std::string name;
    bool playing = false;
    double startTime = 0;
    int32_t count = 0;
    int32_t selected = -1;
    double segmentTime = 1.0;
    double totalTime = 0;
    int32_t segmentCount = 0;
    std::vector<CameraPathPoint> points;
    std::vector<PathSegment> positionSegments;
    std::vector<Quaternion> rotations;
    std::vector<PathSegment> rotationSegments;

private:
    bool CompilePositions();
    bool CompileRotations();
    // The segment and its share of time for a sample; false when nothing can be sampled.
    bool Locate(double time, const std::vector<PathSegment>& segments, int* segment, float* e) const;
};

// The scripts' camera path, alive for the whole run.
extern CameraPath camPath;
