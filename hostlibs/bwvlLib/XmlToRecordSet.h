#pragma once

#include "BwvlLibGlobal.h"

#include "Recordset.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// Turns a service's rowset XML into a record set on its first row. An empty text
// gives no record set (`out` null) and answers false. Text that is not a rowset
// raises DataError.
BWVLLIB_EXPORT bool XmlToRecordSet(const QString &xml, RecordsetPtr &out);
BWVLLIB_EXPORT bool XmlToRecordSet(const QByteArray &xml, RecordsetPtr &out);
// The same for a service's result as BussinessMethod leaves it: the record set it
// holds, moved to its first row, or the one read from its text (8-bit or of any kind).
BWVLLIB_EXPORT bool XmlToRecordSet(const QVariant &result, RecordsetPtr &out);
