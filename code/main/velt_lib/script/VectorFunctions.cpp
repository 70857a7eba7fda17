/*
 * Gives scripts arithmetic on three-component vectors. Arguments are read from the Lua stack into
 * a Vec of doubles, worked on there, and returned as a new table, a number or nil. Because the Vec
 * is a copy, the script's own tables stay unchanged, except in VectorUnify, which writes its
 * result back into the table it was given. Where there are two operands the first must be a table,
 * while the second may often be three loose numbers, which shifts the arguments after it.
 */
#include "script/VectorFunctions.h"

#include <cmath>

#include "script/ScriptArgs.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Starts as the zero vector; Rotate relies on that for its default centre.
struct Vec {
    double v[3] = {};
    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }
};

// Argument index must be a table holding a vector.
Vec TableArg(lua4::State* state, int index, int top) {
    Vec out;
    CheckVectorArg(state, out.v, index, top, true);
    return out;
}

// A table, or three numbers from index on.
Vec VectorArg(lua4::State* state, int index, int top) {
    Vec out;
    // With false, three loose numbers are accepted too; they fill index to index + 2, so a
    // following argument sits two places later than after a table.
    CheckVectorArg(state, out.v, index, top, false);
    return out;
}

// Returns the result count, so that a script function can end with it directly.
int Push(lua4::State* state, const Vec& v) {
    PushVector(state, v.v);
    return 1;
}

double Length(const Vec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

int Vector(lua4::State* state) { return Push(state, VectorArg(state, 1, lua4::GetTop(state))); }

// Applies op to each pair of components: {1, 2, 3} and the loose numbers 10, 20, 30 give {11, 22,
// 33} for VectorAdd.
template <typename Op>
int Combine(lua4::State* state, Op op) {
    int top = lua4::GetTop(state);
    Vec a = TableArg(state, 1, top);
    Vec b = VectorArg(state, 2, top);
    Vec r;
    for (int i = 0; i < 3; ++i) r[i] = op(a[i], b[i]);
    return Push(state, r);
}

int VectorAdd(lua4::State* state) {
    return Combine(state, [](double a, double b) { return a + b; });
}

int VectorSub(lua4::State* state) {
    return Combine(state, [](double a, double b) { return a - b; });
}

int VectorMid(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vec a = TableArg(state, 1, top);
    Vec b = TableArg(state, 2, top);
    // A missing or non-numeric third argument means the midpoint. The factor is not limited to 0
    // to 1: between 0 and 10, 0.25 gives 2.5 and 2 gives 20, past the second point.
    float t = top >= 3 && lua4::IsNumber(state, 3) ? static_cast<float>(lua4::ToNumber(state, 3)) : 0.5f;
    // Single precision, as the engine's own interpolation of points.
    Vector3 fa = ToVector3(a.v), fb = ToVector3(b.v);
    PushVector(state, Vector3{fa.x + (fb.x - fa.x) * t, fa.y + (fb.y - fa.y) * t, fa.z + (fb.z - fa.z) * t});
    return 1;
}

int VectorScale(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vec v = TableArg(state, 1, top);
    double s = GetNumberArg(state, 2, top);
    for (double& c : v.v) c *= s;
    return Push(state, v);
}

int DotProduct(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vec a = TableArg(state, 1, top);
    Vec b = VectorArg(state, 2, top);
    lua4::PushNumber(state, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    return 1;
}

// The order of the operands matters: {1, 0, 0} with {0, 1, 0} gives {0, 0, 1}, and swapping them
// flips the sign.
int CrossProduct(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vec a = TableArg(state, 1, top);
    Vec b = VectorArg(state, 2, top);
    Vec r;
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
    return Push(state, r);
}

int VectorLength(lua4::State* state) {
    lua4::PushNumber(state, Length(VectorArg(state, 1, lua4::GetTop(state))));
    return 1;
}

// v divided by its length; false, v unchanged, for the zero vector.
bool Normalize(Vec* v) {
    double length = Length(*v);
    // Only a length of exactly 0 is refused, as dividing by it would give no usable direction; {3,
    // 4, 0} has length 5 and becomes {0.6, 0.8, 0}.
    if (length == 0) return false;
    for (double& c : v->v) c /= length;
    return true;
}

int VectorNormalize(lua4::State* state) {
    Vec v = VectorArg(state, 1, lua4::GetTop(state));
    if (Normalize(&v)) return Push(state, v);
    lua4::PushNil(state);
    return 1;
}

// The in-place counterpart of VectorNormalize, hence a table is required. For the zero vector it
// returns nil and leaves the table as it was.
int VectorUnify(lua4::State* state) {
    Vec v = TableArg(state, 1, lua4::GetTop(state));
    if (!Normalize(&v)) {
        lua4::PushNil(state);
        return 1;
    }
    // Pushes a second reference to the same table, not a copy: SetVectorFields fills the script's
    // own table, which is then also the result.
    lua4::PushValue(state, 1);
    SetVectorFields(state, v.v);
    return 1;
}

int VectorNegate(lua4::State* state) {
    Vec v = VectorArg(state, 1, lua4::GetTop(state));
    for (double& c : v.v) c = -c;
    return Push(state, v);
}

int VectorEquals(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vec a = TableArg(state, 1, top);
    Vec b = VectorArg(state, 2, top);
    // A table takes one place, so the tolerance is argument 3; three numbers take places 2 to 4,
    // so it is argument 5.
    int toleranceAt = lua4::IsTable(state, 2) ? 3 : 5;
    double tolerance = top >= toleranceAt ? GetNumberArg(state, toleranceAt, top) : 0;
    bool equal = true;
    // The tolerance holds for each component, not for the distance: with 1, {0, 0, 0} equals {1,
    // 1, 1}. The default 0 asks for exact equality.
    for (int i = 0; i < 3; ++i) equal = equal && std::fabs(a[i] - b[i]) <= tolerance;
    if (equal)
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
    return 1;
}

// Rotation in the plane of the components i and j: i towards j for a positive angle.
int Rotate(lua4::State* state, int i, int j) {
    int top = lua4::GetTop(state);
    Vec v = TableArg(state, 1, top);
    double angle = GetNumberArg(state, 2, top);
    Vec centre;
    if (top > 2) centre = VectorArg(state, 3, top);
    // Moves the centre to the origin, since the formula below turns about it; the last loop moves
    // it back.
    for (int k = 0; k < 3; ++k) v[k] -= centre[k];
    double r = angle * kPi / 180.0, c = std::cos(r), s = std::sin(r);
    // Both old values are kept, because v[i] is overwritten before v[j] is computed from it.
    // Turning {1, 0, 0} by 90 degrees with VectorRotZ gives about {0, 1, 0}.
    double vi = v[i], vj = v[j];
    v[i] = vi * c - vj * s;
    v[j] = vi * s + vj * c;
    for (int k = 0; k < 3; ++k) v[k] += centre[k];
    return Push(state, v);
}

int VectorRotX(lua4::State* state) { return Rotate(state, 1, 2); }
// The pair is z, x and not x, z, which keeps the cyclic order of the other two; swapping it would
// reverse the sense of rotation.
int VectorRotY(lua4::State* state) { return Rotate(state, 2, 0); }
int VectorRotZ(lua4::State* state) { return Rotate(state, 0, 1); }

// {1, 2, 3} and 4, 6, 3 differ by -3, -4 and 0, which gives 5.
int Distance(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vec a = TableArg(state, 1, top);
    Vec b = VectorArg(state, 2, top);
    for (int i = 0; i < 3; ++i) a[i] -= b[i];
    lua4::PushNumber(state, Length(a));
    return 1;
}

const ScriptFunctionDef kVectorFunctions[] = {
    {"Vector", Vector},
    {"VectorAdd", VectorAdd},
    {"VectorSub", VectorSub},
    {"VectorScale", VectorScale},
    {"VectorMid", VectorMid},
    {"DotProduct", DotProduct},
    {"CrossProduct", CrossProduct},
    {"VectorLength", VectorLength},
    {"VectorNormalize", VectorNormalize},
    {"VectorUnify", VectorUnify},
    {"VectorNegate", VectorNegate},
    {"VectorEquals", VectorEquals},
    {"VectorRotX", VectorRotX},
    {"VectorRotY", VectorRotY},
    {"VectorRotZ", VectorRotZ},
    {"Distance", Distance},
};

}  // namespace

std::span<const ScriptFunctionDef> VectorScriptFunctions() { return kVectorFunctions; }

// Leaves exactly one new value on the stack, the table that SetVectorFields has filled.
void PushVector(lua4::State* state, const double v[3]) {
    lua4::NewTable(state);
    SetVectorFields(state, v);
}

// Widens the floats to double, which loses nothing, and hands them to the overload above.
void PushVector(lua4::State* state, const Vector3& v) {
    const double d[3] = {v.x, v.y, v.z};
    PushVector(state, d);
}
