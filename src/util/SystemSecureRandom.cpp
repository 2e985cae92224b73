/*
 * Implements the random source by asking Qt's system generator for 64 bits.
 */
#include "util/SystemSecureRandom.h"

#include <QRandomGenerator>

quint64 SystemSecureRandom::generate()
{
    return QRandomGenerator::system()->generate64();
}
