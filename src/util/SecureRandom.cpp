/*
 * Gives the abstract random source its out-of-line virtual destructor.
 */
#include "util/SecureRandom.h"

SecureRandom::~SecureRandom() = default;
