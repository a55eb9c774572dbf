#pragma once

#include "BwCommonGlobal.h"

#include <QString>
#include <QStringList>

// Replaces the given lists (either may be null) with the codes and labels of the
// dictionary `name`, in the dictionary's order; answers the number of entries, 0 for
// an unknown dictionary or when the dictionary cannot be read.
extern "C" BWCOMMON_EXPORT int FillDictionaryToItems(const QString &name, QStringList *keys, QStringList *labels);
