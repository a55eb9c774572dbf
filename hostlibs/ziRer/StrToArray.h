#pragma once

#include "ZiRerGlobal.h"

#include <QString>
#include <QStringList>

// The parts of `text` between the separators, in order; empty parts are kept, so
// "a||b" gives three parts and "" one empty part.
ZIRER_EXPORT QStringList StrToArray(const QString &text, const QString &separator);
