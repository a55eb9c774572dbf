#include "XmlToRecordSet.h"

#include "RowsetXml.h"

namespace {

// A caller that asks a result holding a record set for its text gets the rowset XML
// that a result crossing a process or a file would carry.
[[maybe_unused]] const bool kTextForms = [] {
    QMetaType::registerConverter<RecordsetPtr, QByteArray>(
        [](const RecordsetPtr &rows) { return rows ? RowsetXml::write(*rows) : QByteArray(); });
    QMetaType::registerConverter<RecordsetPtr, QString>(
        [](const RecordsetPtr &rows) { return rows ? QString::fromUtf8(RowsetXml::write(*rows)) : QString(); });
    return true;
}();

} // namespace

bool XmlToRecordSet(const QString &xml, RecordsetPtr &out)
{
    out.reset();
    if (xml.trimmed().isEmpty())
        return false;
    out = RowsetXml::read(xml);
    return out != nullptr;
}

bool XmlToRecordSet(const QByteArray &xml, RecordsetPtr &out)
{
    out.reset();
    if (xml.trimmed().isEmpty())
        return false;
    out = RowsetXml::read(xml);
    return out != nullptr;
}

bool XmlToRecordSet(const QVariant &result, RecordsetPtr &out)
{
    if (result.metaType() == QMetaType::fromType<RecordsetPtr>()) {
        out = result.value<RecordsetPtr>();
        if (out && out->recordCount() > 0)
            out->moveFirst();
        return out != nullptr;
    }
    if (result.metaType() == QMetaType::fromType<QByteArray>())
        return XmlToRecordSet(result.toByteArray(), out);
    return XmlToRecordSet(result.toString(), out);
}
