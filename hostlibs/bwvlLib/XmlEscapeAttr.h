#pragma once

#include "BwvlLibGlobal.h"

#include <QString>
#include <QStringView>

// A value written between the double quotes of an attribute in a parameter text:
// & < > " become entities, and tab, line ends and other control characters become
// character references so that they survive attribute normalisation. Ordinary
// values come back unchanged.
BWVLLIB_EXPORT QString XmlEscapeAttr(QStringView value);
// The same, appended to a text being built (a request of many items).
BWVLLIB_EXPORT void AppendXmlEscapedAttr(QString &out, QStringView value);
