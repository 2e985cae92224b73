#pragma once

#include "util/SecureRandom.h"

// The C run time's cryptographic generator; ends the process if it fails.
class WinSecureRandom : public SecureRandom
{
public:
    quint64 generate() override;
};
