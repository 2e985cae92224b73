#pragma once

#include "util/SecureRandom.h"

// Backed by the operating system's generator (getrandom on Linux, the system's
// cryptographic provider on Windows) through QRandomGenerator::system().
class SystemSecureRandom : public SecureRandom
{
public:
    quint64 generate() override;
};
