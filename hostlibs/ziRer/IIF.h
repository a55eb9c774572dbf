#pragma once

#include "ZiRerGlobal.h"

#include <QVariant>

// `a` when the condition holds, else `b`. Both are evaluated by the caller.
ZIRER_EXPORT QVariant IIF(bool condition, const QVariant &a, const QVariant &b);
