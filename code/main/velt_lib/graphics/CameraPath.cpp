#include "graphics/CameraPath.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "foundation/Paths.h"
#include "foundation/WholeFile.h"
#include "graphics/DebugDraw.h"

CameraPath camPath;

namespace {

// A spline value: a position (x, y, z and the break flag) or a rotation (x, y, z, w).
struct Value {
    float v[4] = {};
};

Value FromPoint(const CameraPathPoint& p) { return {{p.x, p.y, p.z, p.w}}; }
Value FromRotation(const Quaternion& q) { return {{q.x, q.y, q.z, q.w}}; }
Quaternion ToRotation(const Value& a) { return {a.v[0], a.v[1], a.v[2], a.v[3]}; }

Value LerpValue(const Value& a, const Value& b, float s) {
    Value r;
    for (int c = 0; c < 4; ++c) r.v[c] = a.v[c] + (b.v[c] - a.v[c]) * s;
    return r;
}

Value SlerpValue(const Value& a, const Value& b, float s) {
    Quaternion q;
    Quaternion::Slerp(q, ToRotation(a), ToRotation(b), s);
    return FromRotation(q);
}

// A unit rotation as a point on the unit 4-sphere that a spline can run through without the double cover
// getting in the way: (x, y, z, 1 - w) / sqrt(2 (1 - w)). The identity itself has no single image; any
// (axis, 0) maps back to it, so it takes its own axis when it has one.
Value MapRotation(const Value& q) {
    float d = 1 - q.v[3];
    if (d > 1e-12f) {
        float s = std::sqrt(2 * d);
        return {{q.v[0] / s, q.v[1] / s, q.v[2] / s, d / s}};
    }
    float length = std::sqrt(q.v[0] * q.v[0] + q.v[1] * q.v[1] + q.v[2] * q.v[2]);
    if (length > 0) return {{q.v[0] / length, q.v[1] / length, q.v[2] / length, 0}};
    return {{1, 0, 0, 0}};
}

float Dot4(const Value& a, const Value& b) {
    return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3];
}

using LerpFunction = Value (*)(const Value&, const Value&, float);

// The compiled segments of one spline and the time they take.
struct Spline {
    std::vector<PathSegment>* pSegments;
    int32_t* pSegmentCount;
    double* pTotalTime;
};

// The runs of the path between break points, each extended at both ends so that the spline continues
// across the closing of the loop or straight on beyond a break, fitted with a natural cubic spline of unit
// spacing per component; one segment per pair of consecutive key points of a run.
void BuildSegments(const std::vector<CameraPathPoint>& points, const std::vector<Value>& values, LerpFunction lerp,
                   bool rotations, double segmentTime, const Spline& out) {
    const int count = static_cast<int>(points.size());
    std::vector<Value> e;
    std::vector<float> y2, u;
    int i = 0;
    while (i < count) {
        if (points[i].w != 0) {
            ++i;
            continue;
        }
        // Lead-in: four values before the run.
        e.assign(4, Value{});
        if (i == 0 && points[count - 1].w == 0) {
            e[3] = values[count - 1];
            bool extrapolated = false;
            for (int k = 2; k >= 0; --k) {
                int index = count - 4 + k;
                if (!extrapolated && points[index].w == 0) {
                    e[k] = values[index];
                } else {
                    e[k] = lerp(e[k + 1], k + 2 == 4 ? values[i] : e[k + 2], -1);
                    extrapolated = true;
                }
            }
        } else {
            const Value& next = i != count - 1 ? values[i + 1] : values[0];
            for (int s = 1; s <= 4; ++s) e[4 - s] = lerp(values[i], next, static_cast<float>(-s));
        }
        // The run: up to and including the next break point, or to the end of the path.
        int j = i;
        e.push_back(values[j]);
        bool endsOnBreak = false;
        while (j < count - 1) {
            ++j;
            e.push_back(values[j]);
            if (points[j].w != 0) {
                endsOnBreak = true;
                break;
            }
        }
        // Lead-out.
        if (endsOnBreak) {
            const Value k = e[e.size() - 2], l = e[e.size() - 1];
            for (int s = 2; s <= 5; ++s) e.push_back(lerp(k, l, static_cast<float>(s)));
        } else {
            Value v[5];
            v[0] = values[0];
            v[1] = values[1];
            bool extrapolated = false;
            for (int k = 2; k <= 4; ++k) {
                if (!extrapolated && points[k - 1].w == 0) {
                    v[k] = values[k];
                } else {
                    v[k] = lerp(v[k - 2], v[k - 1], 2);
                    extrapolated = true;
                }
            }
            e.insert(e.end(), v, v + 5);
        }

        const int n = static_cast<int>(e.size());
        if (rotations) {
            for (int k = 0; k + 1 < n; ++k)
                if (Dot4(e[k], e[k + 1]) < 0)
                    for (float& c : e[k + 1].v) c = -c;
            for (Value& value : e) value = MapRotation(value);
        }

        // Natural cubic spline per component (unit spacing): second derivatives.
        std::vector<Value> d2(static_cast<size_t>(n));
        y2.assign(static_cast<size_t>(n), 0);
        u.assign(static_cast<size_t>(n), 0);
        for (int c = 0; c < 4; ++c) {
            y2[0] = u[0] = 0;
            for (int k = 1; k <= n - 2; ++k) {
                float p = 0.5f * y2[k - 1] + 2;
                y2[k] = -0.5f / p;
                u[k] = (3 * ((e[k + 1].v[c] - e[k].v[c]) - (e[k].v[c] - e[k - 1].v[c])) - 0.5f * u[k - 1]) / p;
            }
            y2[n - 1] = 0;
            for (int k = n - 2; k >= 1; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
            for (int k = 0; k < n; ++k) d2[k].v[c] = y2[k];
        }

        for (int k = 4; k <= n - 6; ++k) {
            PathSegment segment;
            for (int c = 0; c < 4; ++c) {
                segment.start[c] = e[k].v[c];
                segment.end[c] = e[k + 1].v[c];
                segment.d2Start[c] = d2[k].v[c];
                segment.d2End[c] = d2[k + 1].v[c];
            }
            out.pSegments->push_back(segment);
            ++*out.pSegmentCount;
            *out.pTotalTime += segmentTime;
        }
        i = j + 1;
    }
}

float SampleComponent(const PathSegment& s, int c, float e) {
    float g = 1 - e;
    return g * s.start[c] + e * s.end[c] + ((g * g * g - g) * s.d2Start[c] + (e * e * e - e) * s.d2End[c]) / 6;
}

// Numbers of a path file as the C library's scanf reads them: blanks and line ends alike separate them, and
// once a number cannot be read every later one reads as missing.
class NumberScanner {
public:
    explicit NumberScanner(const std::string& text_) : text(text_.c_str()), end(text_.c_str() + text_.size()) {}

    bool Float(float* out) {
        SkipBlanks();
        if (stuck || at == end) return Fail();
        const char* stop = at;
        double value = TextToDouble(at, &stop);
        if (stop == at) return Fail();
        at = stop;
        *out = static_cast<float>(value);
        return true;
    }
    bool Int(int64_t* out) {
        SkipBlanks();
        if (stuck || at == end) return Fail();
        char* stop = nullptr;
        errno = 0;
        long long value = std::strtoll(at, &stop, 10);
        if (stop == at) return Fail();
        at = stop;
        *out = value;
        return true;
    }
    size_t Remaining() const { return static_cast<size_t>(end - at); }

private:
    void SkipBlanks() {
        while (at < end && (*at == ' ' || (*at >= '\t' && *at <= '\r'))) ++at;
    }
    bool Fail() {
        stuck = true;
        return false;
    }

    const char* text;
    const char* end;
    const char* at = text;
    bool stuck = false;
};

// The least a key point takes in a file: eight one-character numbers, each with a separator (the last line
// end may be missing).
constexpr size_t kMinPointBytes = 16;

}  // namespace

void CameraPath::Clear() {
    playing = false;
    startTime = 0;
    count = 0;
    selected = -1;
    segmentTime = 1.0;
    totalTime = 0;
    segmentCount = 0;
    points = {};
    positionSegments = {};
    rotations = {};
    rotationSegments = {};
}

bool CameraPath::Load(const char* fileName) {
    Clear();
    name = std::string(fileName ? fileName : "").substr(0, kMaxNameLength);
    std::string text;
    if (!fileName || !LoadTextFile(fileName, &text, kMaxFileSize)) return false;
    return Parse(text);
}

bool CameraPath::Parse(const std::string& text) {
    Clear();
    NumberScanner scanner(text);
    float time = 1.0f;
    if (scanner.Float(&time)) segmentTime = time;
    int64_t wanted = 0;
    scanner.Int(&wanted);
    if (wanted < 1) {
        count = 0;
        selected = -1;
        return true;
    }
    // A count beyond what the file can hold would only allocate: the file is damaged.
    if (static_cast<uint64_t>(wanted) > (scanner.Remaining() + 1) / kMinPointBytes) {
        Clear();
        return false;
    }
    count = static_cast<int32_t>(wanted);
    selected = 0;
    points.assign(static_cast<size_t>(count), CameraPathPoint{});
    rotations.assign(static_cast<size_t>(count), Quaternion{0, 0, 0, 0});
    for (int i = 0; i < count; ++i) {
        CameraPathPoint& p = points[i];
        Quaternion& q = rotations[i];
        // Values a damaged file does not supply stay 0.
        for (float* value : {&p.x, &p.y, &p.z, &p.w, &q.x, &q.y, &q.z, &q.w}) scanner.Float(value);
    }
    points[0].w = 0;
    return Compile();
}

std::string CameraPath::Format() const {
    std::string text = FormatText("%f\n%d\n", segmentTime, count);
    for (int i = 0; i < count; ++i) {
        const CameraPathPoint& p = points[i];
        const Quaternion& q = rotations[i];
        text += FormatText("%f %f %f %f\n", static_cast<double>(p.x), static_cast<double>(p.y),
                           static_cast<double>(p.z), static_cast<double>(p.w));
        text += FormatText("%f %f %f %f\n", static_cast<double>(q.x), static_cast<double>(q.y),
                           static_cast<double>(q.z), static_cast<double>(q.w));
    }
    return text;
}

bool CameraPath::Save(const char* fileName) const {
    if (count < kMinPoints || !fileName) return false;
    return SaveTextFile(fileName, Format());
}

bool CameraPath::Start(double time) {
    if (count < kMinPoints) return false;
    playing = true;
    startTime = time;
    return true;
}

bool CameraPath::AddPoint(float px, float py, float pz, float rx, float ry, float rz, float rw) {
    if (playing) return false;
    int at = selected + 1;
    points.insert(points.begin() + at, CameraPathPoint{px, py, pz, 0});
    rotations.insert(rotations.begin() + at, Quaternion{rx, ry, rz, rw});
    ++count;
    selected = at;
    return Compile();
}

void CameraPath::ChangePoint(float px, float py, float pz, float rx, float ry, float rz, float rw) {
    if (playing || selected < 0) return;
    CameraPathPoint& p = points[selected];
    p.x = px;
    p.y = py;
    p.z = pz;
    rotations[selected] = {rx, ry, rz, rw};
    Compile();
}

void CameraPath::DeletePoint(bool selectPrevious) {
    if (playing || selected < 0 || count == 0) return;
    const int removed = selected;
    points.erase(points.begin() + removed);
    rotations.erase(rotations.begin() + removed);
    --count;
    if (selectPrevious) {
        if (!(removed == 0 && count > 0)) --selected;
    } else if (removed == count) {
        --selected;
    }
    Compile();
}

void CameraPath::SelectPoint(float x, float y, float z) {
    selected = -1;
    float best = 0;
    for (int i = 0; i < count; ++i) {
        float dx = points[i].x - x, dy = points[i].y - y, dz = points[i].z - z;
        float d = dx * dx + dy * dy + dz * dz;
        if (selected < 0 || d < best) {
            selected = i;
            best = d;
        }
    }
}

bool CameraPath::GetSelected(Vector3* position, Quaternion* rotation) const {
    if (selected < 0 || selected >= count) return false;
    if (position) *position = {points[selected].x, points[selected].y, points[selected].z};
    if (rotation) *rotation = rotations[selected];
    return true;
}

bool CameraPath::Compile() { return CompilePositions() && CompileRotations(); }

bool CameraPath::CompilePositions() {
    if (count < kMinPoints) return false;
    positionSegments.clear();
    positionSegments.reserve(static_cast<size_t>(count));
    totalTime = 0;
    segmentCount = 0;
    std::vector<Value> values;
    values.reserve(points.size());
    for (const CameraPathPoint& p : points) values.push_back(FromPoint(p));
    BuildSegments(points, values, LerpValue, false, segmentTime, {&positionSegments, &segmentCount, &totalTime});
    return true;
}

bool CameraPath::CompileRotations() {
    if (count < kMinPoints) return false;
    rotationSegments.clear();
    rotationSegments.reserve(static_cast<size_t>(count));
    totalTime = 0;
    segmentCount = 0;
    std::vector<Value> values;
    values.reserve(rotations.size());
    for (const Quaternion& q : rotations) values.push_back(FromRotation(q));
    BuildSegments(points, values, SlerpValue, true, segmentTime, {&rotationSegments, &segmentCount, &totalTime});
    return true;
}

bool CameraPath::Locate(double time, const std::vector<PathSegment>& segments, int* segment, float* e) const {
    // Without segments or a positive, finite time per segment there is nothing to sample.
    if (!playing || segments.empty() || !(segmentTime > 0) || !(totalTime > 0) || !std::isfinite(totalTime))
        return false;
    double b = time - startTime;
    if (!std::isfinite(b)) return false;
    if (b >= totalTime) b -= totalTime * std::trunc(b / totalTime);
    // Less than a segment before the start the first segment's curve runs on backwards (f is 0, e below 0);
    // further back there is nothing to sample.
    double f = std::trunc(b / segmentTime);
    if (f < 0) return false;
    f = std::min(f, static_cast<double>(segments.size() - 1));
    *segment = static_cast<int>(f);
    *e = static_cast<float>((b - f * segmentTime) / segmentTime);
    return true;
}

bool CameraPath::GetPos(double time, Vector3* out) const {
    int f = 0;
    float e = 0;
    if (!Locate(time, positionSegments, &f, &e)) return false;
    const PathSegment& s = positionSegments[f];
    *out = {SampleComponent(s, 0, e), SampleComponent(s, 1, e), SampleComponent(s, 2, e)};
    return true;
}

bool CameraPath::GetDir(double time, Quaternion* out) const {
    int f = 0;
    float e = 0;
    if (!Locate(time, rotationSegments, &f, &e)) return false;
    const PathSegment& s = rotationSegments[f];
    float x = SampleComponent(s, 0, e), y = SampleComponent(s, 1, e), z = SampleComponent(s, 2, e);
    float w = SampleComponent(s, 3, e);
    float t = x * x + y * y + z * z;
    float sum = t + w * w;
    if (!(sum > 0)) {  // the spline passed through the origin: no rotation there
        *out = Quaternion{};
        return true;
    }
    float u = 1 / sum;
    *out = {2 * w * x * u, 2 * w * y * u, 2 * w * z * u, (t - w * w) * u};
    Quaternion::Normalize(*out);
    return true;
}

void CameraPath::Draw() {
    const bool wasPlaying = playing;
    const double wasStart = startTime;
    if (count < kMinPoints) return;

    struct Mark {
        Vector3 p;
        uint32_t colour;
    };
    constexpr uint32_t kBlue = 0xFF0000FF, kMagenta = 0xFFFF00FF, kWhite = 0xFFFFFFFF, kYellow = 0xFFFFFF00;
    std::vector<Mark> marks;
    for (int i = 0; i < count; ++i) {
        if (points[i].w == 0) continue;
        const CameraPathPoint& a = points[i];
        const CameraPathPoint& b = points[i + 1 < count ? i + 1 : 0];
        marks.push_back({{a.x, a.y, a.z}, kBlue});
        marks.push_back({{b.x, b.y, b.z}, kBlue});
    }
    auto frame = [&](double t) {
        Vector3 p;
        Quaternion q;
        if (!GetPos(t, &p) || !GetDir(t, &q)) return;
        Matrix4 m;
        Quaternion::ToMatrix(q, m);
        const Vector3 up{m.m[0][1], m.m[1][1], m.m[2][1]};
        const Vector3 back{m.m[0][2], m.m[1][2], m.m[2][2]};
        marks.push_back({p, kWhite});
        marks.push_back({p + up * 5, kWhite});
        marks.push_back({p, kYellow});
        marks.push_back({p - back * 10, kYellow});
    };
    Start(0);
    for (int s = 0; s < segmentCount; ++s) {
        for (int k = 0; k < 7; ++k) {
            double t0 = (7 * s + k) * segmentTime / 7;
            double t1 = (7 * s + k + 1) * segmentTime / 7;
            if (k == 6) t1 -= 0.001;
            Vector3 a, b;
            if (GetPos(t0, &a) && GetPos(t1, &b)) {
                marks.push_back({a, kMagenta});
                marks.push_back({b, kMagenta});
            }
            if (k == 0) frame(t0);
            frame(t1);
        }
    }
    Stop();
    playing = wasPlaying;
    startTime = wasStart;
    for (size_t i = 1; i < marks.size(); ++i) DrawLine3D(&marks[i - 1].p, &marks[i].p, marks[i].colour);
}
