#include "XmlToRecordSet.h"

#include "RowsetXml.h"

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
    if (result.metaType() == QMetaType::fromType<QByteArray>())
        return XmlToRecordSet(result.toByteArray(), out);
    return XmlToRecordSet(result.toString(), out);
}
