/*
 * Reads the input as rowset XML, touches every value, then writes the rows and reads them back.
 * Refused input ends the run quietly, but a refusal on the second read aborts, since that text
 * came from the writer.
 */
#include "RowsetXmlFuzz.h"

#include "DataError.h"
#include "RowsetXml.h"

#include <QByteArray>

#include <cstdlib>

int fuzzRowsetXml(const std::uint8_t *data, std::size_t size)
{
    // Wraps the caller's bytes without copying, so the array must not outlive this call.
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    RecordsetPtr rows;
    try {
        rows = RowsetXml::read(xml);
    } catch (const DataError &) {
        return 0;
    }
    if (!rows)
        return 0;
    for (qsizetype i = 0; i < rows->recordCount(); ++i) {
        for (int c = 0; c < rows->fieldCount(); ++c)
            (void)rows->valueAt(rows->rowAt(i), c);
    }
    // Whatever was read must survive its own writer.
    const QByteArray written = RowsetXml::write(*rows);
    try {
        const RecordsetPtr again = RowsetXml::read(written);
        // Compares row and field counts only, not the values.
        if (!again || again->recordCount() != rows->recordCount() || again->fieldCount() != rows->fieldCount())
            std::abort();
    } catch (const DataError &) {
        std::abort();
    }
    return 0;
}
