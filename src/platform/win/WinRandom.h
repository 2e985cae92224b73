#pragma once

#include <cstdint>

// The C run time's cryptographic generator.
class WinRandom
{
public:
    // 64 random bits: the first 32-bit value is the high half, the second the low half.
    // Ends the process at once when the generator fails: ids made from weak numbers would
    // collide or be guessed.
    static std::uint64_t generate();
};
