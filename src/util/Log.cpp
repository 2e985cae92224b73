/*
 * Defines the log category; messages below warning level stay off by default.
 */
#include "util/Log.h"

Q_LOGGING_CATEGORY(lcVistrelle, "vistrelle", QtWarningMsg)
