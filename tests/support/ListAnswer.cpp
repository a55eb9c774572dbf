/*
 * Turns test rows into the XML text of a recordset: the columns are declared first, then one
 * record is filled for each entry in the order given, and the finished set is written out. An
 * empty list gives a recordset with columns and no rows.
 */
#include "ListAnswer.h"

#include "DateTime.h"
#include "Recordset.h"
#include "RowsetXml.h"

using namespace Qt::StringLiterals;

QString listAnswer(const QList<ListRow> &rows)
{
    RecordsetBuilder b({
        {u"L_ID"_s, FieldType::Integer},
        {u"l_ztbh"_s, FieldType::Integer},
        {u"d_rq"_s, FieldType::DateTime},
        {u"vc_zqdm"_s, FieldType::Text, 20},
        {u"vc_zqmc"_s, FieldType::Text, 60},
        {u"l_sclb"_s, FieldType::Integer},
        {u"l_cxs"_s, FieldType::Integer},
        {u"l_ywlb"_s, FieldType::Integer},
        {u"l_tj"_s, FieldType::Integer},
        {u"l_jsfs"_s, FieldType::Integer},
        {u"en_je"_s, FieldType::Numeric, 19, 18, 2},
        {u"en_fy"_s, FieldType::Numeric, 19, 18, 2},
        {u"l_sl"_s, FieldType::Double},
        {u"vc_jyds"_s, FieldType::Text, 20},
        {u"vc_bfzh"_s, FieldType::Text, 40},
        {u"vc_memo"_s, FieldType::Text, 200},
    });
    for (const ListRow &r : rows) {
        // The setters address the row just added, by column position from 0 to 15. A column put in
        // or moved above shifts the numbers here, and the setter must fit the declared type.
        b.addRow();
        b.setInt(0, r.id);
        b.setInt(1, 1001);
        b.setDateTime(2, DateTime::fromDate(r.date));
        b.setText(3, r.code);
        b.setText(4, r.name);
        b.setInt(5, r.market);
        b.setInt(6, r.role);
        b.setInt(7, r.type);
        b.setInt(8, r.channel);
        b.setInt(9, r.settlement);
        b.setDouble(10, r.amount);
        b.setDouble(11, r.fee);
        b.setDouble(12, r.quantity);
        b.setText(13, r.counterparty);
        b.setText(14, r.account);
        b.setText(15, r.memo);
    }
    return QString::fromUtf8(RowsetXml::write(*b.build()));
}
