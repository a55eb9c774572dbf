/*
 * Builds a recordset of list entries in memory, with no database, whose content depends only on
 * the number of rows. Values are set by position, so the field list and the calls in the loop must
 * stay in step. All random columns draw from one sequence, so adding, removing or moving a draw
 * changes the values that follow.
 */
#include "SyntheticListEntries.h"

#include "EntryCodes.h"

#include <iterator>

using namespace Qt::StringLiterals;

RecordsetPtr SyntheticListEntries(int rows)
{
    RecordsetBuilder b({
        {u"L_ID"_s, FieldType::Integer},
        {u"d_rq"_s, FieldType::DateTime},
        {u"vc_zqdm"_s, FieldType::Text, 10},
        {u"vc_zqmc"_s, FieldType::Text, 40},
        {u"l_sclb"_s, FieldType::Text, 4},
        {u"l_cxs"_s, FieldType::Text, 4},
        {u"l_ywlb"_s, FieldType::Text, 4},
        {u"l_tj"_s, FieldType::Text, 4},
        {u"l_jsfs"_s, FieldType::Text, 4},
        {u"en_je"_s, FieldType::Numeric, 19, 18, 2},
        {u"en_fy"_s, FieldType::Numeric, 19, 18, 2},
        {u"l_sl"_s, FieldType::Integer},
        {u"vc_jyds"_s, FieldType::Text, 10},
        {u"vc_bfzh"_s, FieldType::Text, 20},
        {u"vc_memo"_s, FieldType::Text, 60},
    });
    b.reserve(rows);
    // A linear congruential generator that relies on unsigned 32-bit wraparound. The first draw is
    // 3554416254, so the first row's date is 44000 + 254 = 44254.
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < rows; ++i) {
        b.addRow();
        b.setInt(0, i + 1);
        b.setDateTime(1, DateTime(44000 + next() % 1000));
        b.setText(2, QString::number(600000 + next() % 5000));
        b.setText(3, QString(u"证券名称"_s + QString::number(next() % 20000)));
        // Draws from the first three markets only, so the table must have at least three.
        b.setText(4, EntryCodes::kMarkets[next() % 3].text.toString());
        b.setText(5, EntryCodes::kRoles[next() % std::size(EntryCodes::kRoles)].text.toString());
        b.setText(6, EntryCodes::kBusinessTypes[next() % std::size(EntryCodes::kBusinessTypes)].code.text.toString());
        b.setText(7, EntryCodes::kChannels[next() % std::size(EntryCodes::kChannels)].text.toString());
        // A settlement method, never the blank choice.
        b.setText(8, EntryCodes::kSettlements[1 + next() % (std::size(EntryCodes::kSettlements) - 1)].text.toString());
        // Whole hundredths from 0.00 to 999999.99.
        b.setDouble(9, double(next() % 100000000) / 100);
        b.setDouble(10, double(next() % 1000000) / 100);
        b.setInt(11, next() % 100000);
        b.setText(12, QString::number(next() % 500));
        b.setText(13, QString(u"B"_s + QString::number(next() % 90000)));
        b.setText(14, QString(u"备注"_s + QString::number(i)));
    }
    return b.build();
}
