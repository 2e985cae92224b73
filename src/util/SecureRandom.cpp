#include "util/SecureRandom.h"

#include "util/SystemSecureRandom.h"

SecureRandom::~SecureRandom() = default;

SecureRandom *SecureRandom::system()
{
    static SystemSecureRandom instance;
    return &instance;
}
