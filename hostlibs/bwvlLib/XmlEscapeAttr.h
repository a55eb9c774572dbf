#pragma once

#include "BwvlLibGlobal.h"

#include <QString>
#include <QStringView>

// A value written between the double quotes of an attribute in a parameter text:
// & < > " become entities, and tab and line ends become character references so that
// they survive attribute normalisation. Ordinary values come back unchanged. A
// character XML cannot carry (other control characters, an unpaired surrogate,
// U+FFFE, U+FFFF) raises DataError naming it: written as a reference it would make
// the text malformed, and dropped it would change the value.
BWVLLIB_EXPORT QString XmlEscapeAttr(QStringView value);
// The same, appended to a text being built (a request of many items).
BWVLLIB_EXPORT void AppendXmlEscapedAttr(QString &out, QStringView value);
