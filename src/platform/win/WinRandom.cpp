// rand_s is declared only with this set before the first include of stdlib.h.
#define _CRT_RAND_S
#include "platform/win/WinRandom.h"

#include <cstdlib>
#include <stdlib.h>

std::uint64_t WinRandom::generate()
{
    unsigned int high = 0, low = 0;
    if (rand_s(&high) != 0 || rand_s(&low) != 0)
        std::abort();
    return (std::uint64_t(high) << 32) | low;
}
