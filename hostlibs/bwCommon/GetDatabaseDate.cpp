#include "GetDatabaseDate.h"

#include "DateTime.h"
#include "Variant.h"
#include "BussinessMethod.h"
#include "XmlToRecordSet.h"
#include "bwMsgBox.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

double GetDatabaseDate()
{
    QVariant result;
    QString errorText;
    if (BussinessMethod(u"GetDatabaseDate"_s, u"<Param/>"_s, result, errorText) >= 0) {
        RecordsetPtr rows;
        XmlToRecordSet(result, rows);
        if (rows && rows->recordCount() > 0) {
            rows->moveFirst();
            const QVariant now = rows->value(u"d_now");
            if (!Variant::isNull(now))
                return Variant::toDouble(now);
        }
    } else if (!errorText.isEmpty()) {
        bwMsgBox(errorText, u"获取数据库日期"_s, MsgBoxFlag::IconWarning);
    }
    // Without an answer the working date still has to come from somewhere.
    return DateTime::fromDateTime(QDateTime::currentDateTime()).days();
}
