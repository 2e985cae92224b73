/*
 * Passes each request for 64 random bits on to WinRandom::generate.
 */
#include "platform/winqt/WinSecureRandom.h"

#include "platform/win/WinRandom.h"

quint64 WinSecureRandom::generate()
{
    return WinRandom::generate();
}
