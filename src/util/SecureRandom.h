#pragma once

#include <QtGlobal>

// A source of 64 cryptographically secure random bits.
class SecureRandom
{
public:
    virtual ~SecureRandom();
    virtual quint64 generate() = 0;
};
