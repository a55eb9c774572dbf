/*
 * Picks the reader by the first eight bytes of the file: zip signatures go to XlsxReader, the
 * compound file signature to XlsReader, anything else raises an error.
 */
#include "WorkbookReader.h"

#include "WorkbookError.h"
#include "WorkbookQuery.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>

SheetCells WorkbookReader::read(const QString &file, const WorkbookQuery &query)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        throw WorkbookError::cannotOpen(file);
    const QByteArray head = f.read(8);
    // The readers get the name, not this handle, and open the file themselves.
    f.close();

    // The second signature is that of a zip archive without entries.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return XlsxReader::read(file, query);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return XlsReader::read(file, query);
    // Excel 2.1 to 4.0 wrote their records straight into the file, starting with BOF.
    if (head.size() >= 4 && head[0] == 0x09 && (head[1] == 0x00 || head[1] == 0x02 || head[1] == 0x04) && head[3] == 0)
        throw WorkbookError::oldFormat(file);
    throw WorkbookError::notWorkbook(file);
}
