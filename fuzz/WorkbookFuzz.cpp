/*
 * Writes the input to a temporary file, reads it with two queries and builds a record set from
 * each result. The two entry points differ only in the file name they pass. WorkbookError and
 * DataError are accepted answers, while a null record set aborts.
 */
#include "WorkbookFuzz.h"

#include "DataError.h"
#include "SheetRecordset.h"
#include "WorkbookError.h"
#include "WorkbookQuery.h"
#include "WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

int readWorkbook(const std::uint8_t *data, std::size_t size, const QString &fileName)
{
    // Kept for the whole process; each run overwrites the file of its name.
    static QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    {
        // The enclosing block closes the file, which flushes it before the reader opens the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (const QString &query : {u"select * from [$A1:IU65535]"_s, u"select * from [$]"_s}) {
        // Caught inside the loop, so a refusal of the first query still lets the second run.
        try {
            const SheetCells cells = WorkbookReader::read(path, WorkbookQuery::parse(query));
            const RecordsetPtr rows = SheetRecordset::build(cells, false);
            if (!rows)
                std::abort();
        } catch (const WorkbookError &error) {
            if (error.message().isEmpty())
                std::abort(); // every refusal says why
        } catch (const DataError &) {
        }
    }
    return 0;
}

} // namespace

int fuzzXlsx(const std::uint8_t *data, std::size_t size)
{
    return readWorkbook(data, size, u"fuzz.xlsx"_s);
}

int fuzzXls(const std::uint8_t *data, std::size_t size)
{
    return readWorkbook(data, size, u"fuzz.xls"_s);
}
