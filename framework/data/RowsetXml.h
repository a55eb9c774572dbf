#pragma once

#include "FrameworkDataGlobal.h"
#include "Recordset.h"

#include <QByteArray>
#include <QString>

// The ADO persisted-recordset XML format: the answer of every business service.
namespace RowsetXml {

// Reads a rowset document (UTF-8 with or without BOM, UTF-16 with BOM, or an
// explicit encoding declaration) into a record set on its first row. Columns follow
// rs:number; hidden and key attributes are kept. Text that is not such a document,
// an unknown dt:type or a value that does not parse raises DataError.
FRAMEWORKDATA_EXPORT RecordsetPtr read(const QByteArray &xml);
FRAMEWORKDATA_EXPORT RecordsetPtr read(const QString &xml);

// Writes every row of the store in natural order (filter and sort ignored) as UTF-8
// without declaration, as ADO does. Column names that are not XML names are aliased
// c<ordinal> with the real name in rs:name.
FRAMEWORKDATA_EXPORT QByteArray write(const Recordset &recordset);

} // namespace RowsetXml
