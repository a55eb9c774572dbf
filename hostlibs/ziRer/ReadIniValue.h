#pragma once

#include "ZiRerGlobal.h"

#include <QString>

// Reads `key` of `section` from a plain ini file (UTF-8), the value as written
// (surrounding blanks and quotes removed). Section and key names match ignoring
// case, as on the host's original platform; the section "General" is read like any
// other. Answers false and leaves `value` as it was when the file,
// the section or the key is absent, and for the integer form also when the value is
// not a decimal integer.
ZIRER_EXPORT bool ReadIniValue(const QString &fileName, const QString &section, const QString &key, QString &value);
ZIRER_EXPORT bool ReadIniValue(const QString &fileName, const QString &section, const QString &key, int &value);
