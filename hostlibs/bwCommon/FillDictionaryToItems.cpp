#include "FillDictionaryToItems.h"

#include "Variant.h"
#include "BussinessMethod.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"
#include "bwMsgBox.h"

using namespace Qt::StringLiterals;

int FillDictionaryToItems(const QString &name, QStringList *keys, QStringList *labels)
{
    if (keys)
        keys->clear();
    if (labels)
        labels->clear();

    QVariant result;
    QString errorText;
    const QString params = u"<Param name=\""_s + XmlEscapeAttr(name) + u"\"/>"_s;
    if (BussinessMethod(u"Dictionary_Items"_s, params, result, errorText) < 0) {
        if (!errorText.isEmpty())
            bwMsgBox(errorText, u"获取字典"_s, MsgBoxFlag::IconWarning);
        return 0;
    }
    RecordsetPtr items;
    XmlToRecordSet(result, items);
    if (!items)
        return 0;

    // Looked up once here, so the loop reads both columns by index.
    const int code = items->requireField(u"vc_code");
    const int label = items->requireField(u"vc_name");
    int count = 0;
    for (items->moveFirst(); !items->eof(); items->moveNext()) {
        if (keys)
            keys->append(Variant::toText(items->value(code)));
        if (labels)
            labels->append(Variant::toText(items->value(label)));
        ++count;
    }
    return count;
}
