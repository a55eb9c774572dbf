#pragma once

#include "FrameworkDataGlobal.h"
#include "Recordset.h"

#include <QByteArray>
#include <QString>

// The ADO persisted-recordset XML format: the answer of every business service.
namespace RowsetXml {

// What reading one document may take. A document beyond them is refused with a clear
// text before it takes more; the defaults keep a read well under 1 GiB.
struct ReadLimits
{
    qsizetype maxDocumentBytes = qsizetype(256) << 20;
    // The parsed document and the record set being built, together.
    qsizetype maxMemoryBytes = qsizetype(640) << 20;
    int maxDepth = 64; // nesting of elements; rowsets need about six
};

// Reads a rowset document (UTF-8 with or without BOM, UTF-16 with BOM, or an
// explicit encoding declaration) into a record set on its first row. Columns follow
// rs:number; hidden and key attributes are kept. Pending changes are applied: the rows
// of rs:insert are rows, an rs:update row is its original with the changed columns
// (and those rs:forcenull names as Null) over it, rs:delete rows are gone. Binary
// columns (bin.hex, bin.base64) read as their hexadecimal digits. Text that is not
// such a document, a hierarchical record set, an unknown dt:type, a value that does not
// parse or a document beyond the limits raises DataError.
FRAMEWORKDATA_EXPORT RecordsetPtr read(const QByteArray &xml, const ReadLimits &limits = {});
FRAMEWORKDATA_EXPORT RecordsetPtr read(const QString &xml, const ReadLimits &limits = {});

// Writes every row of the store in natural order (filter and sort ignored) as UTF-8
// without declaration, as ADO does. Column names that are not XML names are aliased
// c<ordinal> with the real name in rs:name. Numbers are written with every digit.
FRAMEWORKDATA_EXPORT QByteArray write(const Recordset &recordset);

} // namespace RowsetXml
