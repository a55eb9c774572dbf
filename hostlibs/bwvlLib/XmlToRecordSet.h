#pragma once

#include "hostlibs/bwvlLib/BwvlLibGlobal.h"

#include "framework/data/Recordset.h"

#include <QByteArray>
#include <QString>

// Turns a service's rowset XML into a record set on its first row. An empty text
// gives no record set (`out` null) and answers false. Text that is not a rowset
// raises DataError.
BWVLLIB_EXPORT bool XmlToRecordSet(const QString &xml, RecordsetPtr &out);
BWVLLIB_EXPORT bool XmlToRecordSet(const QByteArray &xml, RecordsetPtr &out);
