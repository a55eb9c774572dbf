/*
 * Builds the parameter text for the history service and turns the recordset it answers with into
 * seven text columns for a list. The caller passes a FieldDisplay whose functions decide, field by
 * field, whether the list's own title and value text replace the ones the service stored. One
 * output row is added per history row, in the same order.
 */
#include "UnderwriteHistoryRules.h"

#include "DateTime.h"
#include "Variant.h"
#include "XmlEscapeAttr.h"

using namespace Qt::StringLiterals;

namespace UnderwriteHistoryRules {

QString HistoryParams(const QString &book, const QString &entry, const QString &from, const QString &to)
{
    QString text = u"<Param ztbh=\"%1\""_s.arg(XmlEscapeAttr(book));
    // An empty filter is left out altogether instead of being sent as an empty attribute.
    if (!entry.isEmpty())
        text += u" id=\"%1\""_s.arg(XmlEscapeAttr(entry));
    if (!from.isEmpty())
        text += u" ksrq=\"%1\""_s.arg(XmlEscapeAttr(from));
    if (!to.isEmpty())
        text += u" jsrq=\"%1\""_s.arg(XmlEscapeAttr(to));
    return text + u"/>"_s;
}

QString ActionLabel(qint64 action)
{
    switch (action) {
    case 1: return u"新增"_s;
    case 2: return u"修改"_s;
    case 3: return u"删除"_s;
    case 4: return u"导入"_s;
    case 5: return u"撤销导入"_s;
    default: return QString::number(action);
    }
}

RecordsetPtr DisplayRows(const Recordset &history, const FieldDisplay &display)
{
    const auto text = [](const char *name) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = FieldType::Text;
        return f;
    };
    RecordsetBuilder b({text("vc_time"), text("vc_user"), text("vc_action"), text("vc_batch"), text("vc_field"),
                        text("vc_old"), text("vc_new")});
    // Column positions are resolved once, ahead of the loop, so each row is then read by index.
    const int time = history.requireField(u"d_time");
    const int user = history.requireField(u"vc_user");
    const int action = history.requireField(u"l_action");
    const int batch = history.requireField(u"l_batch");
    const int field = history.requireField(u"vc_field");
    const int label = history.requireField(u"vc_label");
    const int old = history.requireField(u"vc_old");
    const int now = history.requireField(u"vc_new");
    for (qsizetype i = 0; i < history.recordCount(); ++i) {
        const Bookmark row = history.rowAt(i);
        const auto value = [&](int column) { return Variant::toText(history.valueAt(row, column)); };
        b.addRow();
        // A time that is no DateTime, such as a null, leaves column 0 unset.
        const QVariant when = history.valueAt(row, time);
        if (when.metaType() == QMetaType::fromType<DateTime>())
            b.setText(0, when.value<DateTime>().toQDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        b.setText(1, value(user));
        b.setText(2, ActionLabel(Variant::toInt(history.valueAt(row, action))));
        b.setText(3, value(batch));
        // A row that names no field keeps its first four columns and leaves title, old and new
        // value unset.
        const QString name = value(field);
        if (name.isEmpty())
            continue;
        const QString title = display.title ? display.title(name) : QString();
        const bool shown = !title.isEmpty();
        b.setText(4, shown ? title : value(label));
        // Both functions are optional. A title without a text function still shows the stored
        // value.
        b.setText(5, shown && display.text ? display.text(name, value(old)) : value(old));
        b.setText(6, shown && display.text ? display.text(name, value(now)) : value(now));
    }
    return b.build();
}

QString WindowTitle(const QString &entry)
{
    return u"修改记录 - 承分销业务条目%1"_s.arg(entry);
}

QString FailedTitle()
{
    return u"修改记录"_s;
}

} // namespace UnderwriteHistoryRules
