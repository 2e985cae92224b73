#pragma once

#include <QLoggingCategory>

// The program's log. Debug lines are off unless QT_LOGGING_RULES="vistrelle.debug=true";
// warnings (failures a user would need to know about) are on.
Q_DECLARE_LOGGING_CATEGORY(lcVistrelle)
