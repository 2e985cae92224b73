#pragma once

#include <QByteArray>

// The User-Agent header shared by every HTTP request of the program, built once.
QByteArray userAgent();
