#pragma once
// Ids that files and scripts see as plain 32-bit numbers are, in code, a handle of their kind, so that the
// id of one kind cannot be passed where another is wanted. 0 is "none" for every kind.

#include <compare>
#include <cstdint>

template <class Kind>
class Handle {
public:
    constexpr Handle() = default;
    constexpr explicit Handle(int32_t value) : value(value) {}

    // The number as files and scripts see it.
    constexpr int32_t Value() const { return value; }
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
    friend constexpr auto operator<=>(Handle, Handle) = default;

private:
    int32_t value = 0;
};
static_assert(sizeof(Handle<struct AnyKind>) == 4);
