// The 4.0 maths library: trigonometry in degrees, as the game's scripts expect.

#include "lua4/Lua4Internal.h"

#include <cmath>
#include <cstdlib>

namespace lua4 {

namespace {

// Wraps the C maths functions as Lua functions that read their arguments from the stack, push
// doubles and return the result count. Angles are degrees on the script side, so the trigonometric
// wrappers convert on the way in or out. OpenMathLib registers the table of functions and PI as
// globals, and installs exponentiation separately as a tag method of numbers. The random functions
// share the C library's process-wide generator.
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;

double ToRadians(double a) { return a * kRadiansPerDegree; }
double FromRadians(double a) { return a / kRadiansPerDegree; }

// F is a template argument, so each instantiation is a plain lua_CFunction that needs no upvalue
// to know which function to run.
template <double (*F)(double)>
int Unary(lua_State* L) {
    lua_pushnumber(L, F(CheckNumber(L, 1)));
    return 1;
}

double Sin(double a) { return std::sin(ToRadians(a)); }
double Cos(double a) { return std::cos(ToRadians(a)); }
double Tan(double a) { return std::tan(ToRadians(a)); }
// Outside -1 to 1 the result is NaN, which reaches the script without an error.
double Asin(double a) { return FromRadians(std::asin(a)); }
double Acos(double a) { return FromRadians(std::acos(a)); }
double Atan(double a) { return FromRadians(std::atan(a)); }
double Abs(double a) { return std::fabs(a); }
double Ceil(double a) { return std::ceil(a); }
double Floor(double a) { return std::floor(a); }
double Sqrt(double a) { return std::sqrt(a); }
double Exp(double a) { return std::exp(a); }
double Log(double a) { return std::log(a); }
double Log10(double a) { return std::log10(a); }
double Deg(double a) { return a / kRadiansPerDegree; }
double Rad(double a) { return a * kRadiansPerDegree; }

int Atan2(lua_State* L) {
    // The y coordinate comes first and the signs pick the quadrant: (1, -1) gives 135 degrees.
    lua_pushnumber(L, FromRadians(std::atan2(CheckNumber(L, 1), CheckNumber(L, 2))));
    return 1;
}

int Mod(lua_State* L) {
    // The result takes the sign of the dividend: -7 and 3 give -1, not 2.
    lua_pushnumber(L, std::fmod(CheckNumber(L, 1), CheckNumber(L, 2)));
    return 1;
}

int Frexp(lua_State* L) {
    int e = 0;
    // Splits x into a fraction and a power of two: 8 gives 0.5 and 4, which Ldexp turns back into
    // 8.
    lua_pushnumber(L, std::frexp(CheckNumber(L, 1), &e));
    lua_pushnumber(L, e);
    return 2;
}

int Ldexp(lua_State* L) {
    lua_pushnumber(L, std::ldexp(CheckNumber(L, 1), ToInt(CheckNumber(L, 2))));
    return 1;
}

template <bool kMax>
int Extreme(lua_State* L) {
    int n = lua_gettop(L);
    double result = CheckNumber(L, 1);
    for (int i = 2; i <= n; ++i) {
        double d = CheckNumber(L, i);
        // A comparison with NaN is false, so a NaN in first place stays the result and a later one
        // is skipped.
        if (kMax ? d > result : d < result) result = d;
    }
    lua_pushnumber(L, result);
    return 1;
}

int Random(lua_State* L) {
    // The remainder keeps r below 1, so the scaled results never pass their upper bound.
    double r = static_cast<double>(std::rand() % RAND_MAX) / static_cast<double>(RAND_MAX);
    switch (lua_gettop(L)) {
    case 0: lua_pushnumber(L, r); break;
    case 1: {
        int m = ToInt(CheckNumber(L, 1));
        if (m < 1) ArgError(L, 1, "interval is empty");
        // With m = 6, r = 0.5 gives 3 + 1 = 4; the range is 1 to 6.
        lua_pushnumber(L, static_cast<int>(r * m) + 1);
        break;
    }
    case 2: {
        int lo = ToInt(CheckNumber(L, 1));
        int up = ToInt(CheckNumber(L, 2));
        if (lo > up) ArgError(L, 2, "interval is empty");
        // The span counted in doubles: the whole int range is 2^32 numbers wide.
        lua_pushnumber(L, std::floor(r * (static_cast<double>(up) - lo + 1.0)) + lo);
        break;
    }
    default: RaiseError(L, "wrong number of arguments");
    }
    return 1;
}

}  // namespace

// The number tag's "pow" method, which `^' calls. A tag method has no name at its call, so the
// argument errors name it themselves, as 4.0's did.
int MathPow(lua_State* L) {
    // PowHelper also passes the event name as a third argument, which is ignored here.
    for (int arg = 1; arg <= 2; ++arg) {
        if (!lua_isnumber(L, arg)) {
            RaiseError(L, "bad argument #%d to `pow' (number expected, got %.8s)", arg, TypeName40(Type40(L, arg)));
        }
    }
    lua_pushnumber(L, std::pow(lua_tonumber(L, 1), lua_tonumber(L, 2)));
    return 1;
}

namespace {

int RandomSeed(lua_State* L) {
    // Reseeds every user of std::rand in the process; equal seeds repeat the sequence.
    std::srand(ToUnsigned(CheckNumber(L, 1)));
    return 0;
}

struct LibEntry {
    const char* name;
    lua_CFunction function;
};

const LibEntry mathFunctions[] = {
    {"abs", Unary<Abs>},
    {"sin", Unary<Sin>},
    {"cos", Unary<Cos>},
    {"tan", Unary<Tan>},
    {"asin", Unary<Asin>},
    {"acos", Unary<Acos>},
    {"atan", Unary<Atan>},
    {"atan2", Atan2},
    {"ceil", Unary<Ceil>},
    {"floor", Unary<Floor>},
    {"mod", Mod},
    {"frexp", Frexp},
    {"ldexp", Ldexp},
    {"sqrt", Unary<Sqrt>},
    {"min", Extreme<false>},
    {"max", Extreme<true>},
    {"log", Unary<Log>},
    {"log10", Unary<Log10>},
    {"exp", Unary<Exp>},
    {"deg", Unary<Deg>},
    {"rad", Unary<Rad>},
    {"random", Random},
    {"randomseed", RandomSeed},
};

}  // namespace

void OpenMathLib(State* S) {
    lua_State* L = S->L;
    for (const LibEntry& entry : mathFunctions) SetLibFunction(L, S, entry.name, entry.function);
    PushRealGlobals(L);
    lua_pushnumber(L, kPi);
    lua_setfield(L, -2, "PI");
    lua_pop(L, 1);
    // Until this is set, PowHelper finds no method for two numbers and raises an error. It also
    // compares the method with MathPow to compute directly, so replacing the function here loses
    // that shortcut.
    PushLibFunction(L, S, MathPow);
    SetTagMethod(S, kTypeNumber, "pow");
}

}  // namespace lua4
