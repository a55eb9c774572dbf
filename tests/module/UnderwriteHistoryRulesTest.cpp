// What the window 修改记录 shows of the history service's answer, with no window.
#include "UnderwriteHistoryRules.h"
#include "CaseName.h"

#include "DateTime.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Rules = UnderwriteHistoryRules;

namespace {

// One call and the exact XML it must give. A field left as {} is an empty string, and its
// attribute has to be absent from the result rather than empty.
struct ParamsCase
{
    const char *name;
    QString book, entry, from, to;
    QString params;
};

class HistoryParams : public ::testing::TestWithParam<ParamsCase>
{};

FieldDef fieldOf(const char *name, FieldType type)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    return f;
}

} // namespace

TEST_P(HistoryParams, nameTheBookAndWhatIsGiven)
{
    const ParamsCase &c = GetParam();
    // The whole text is compared, so the order of the attributes and the spaces between them are
    // fixed as well.
    EXPECT_EQ(Rules::HistoryParams(c.book, c.entry, c.from, c.to), c.params);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HistoryParams,
    ::testing::ValuesIn(std::vector<ParamsCase>{
        {"bookOnly", u"1001"_s, {}, {}, {}, u"<Param ztbh=\"1001\"/>"_s},
        {"oneEntry", u"1001"_s, u"57"_s, {}, {}, u"<Param ztbh=\"1001\" id=\"57\"/>"_s},
        {"days", u"1001"_s, {}, u"2024-03-01"_s, u"2024-03-31"_s,
         u"<Param ztbh=\"1001\" ksrq=\"2024-03-01\" jsrq=\"2024-03-31\"/>"_s},
        {"escaped", u"1\"<&"_s, {}, {}, {}, u"<Param ztbh=\"1&quot;&lt;&amp;\"/>"_s},
    }),
    caseName);

TEST(HistoryRows, showTheListsTitlesAndTextsAndTheServicesLabelForFieldsTheListLacks)
{
    // This order fixes the column numbers that `add` writes to: 0 time, 1 user, 2 action, 3 batch,
    // then 4 to 7 for field, label, old and new value.
    RecordsetBuilder b({fieldOf("d_time", FieldType::DateTime), fieldOf("vc_user", FieldType::Text),
                        fieldOf("l_action", FieldType::Integer), fieldOf("l_batch", FieldType::Integer),
                        fieldOf("vc_field", FieldType::Text), fieldOf("vc_label", FieldType::Text),
                        fieldOf("vc_old", FieldType::Text), fieldOf("vc_new", FieldType::Text)});
    const auto add = [&b](qint64 action, const QString &field, const QString &label, const QString &old,
                          const QString &now) {
        b.addRow();
        b.setDateTime(0, DateTime::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 1))));
        b.setText(1, u"clerk"_s);
        b.setInt(2, action);
        // Actions 4 and 5, shown as 导入 and 撤销导入, carry a batch. For the others the column stays
        // unset and must come out as an empty cell.
        if (action == 4 || action == 5)
            b.setInt(3, 7);
        // Without a field the four text columns stay unset. The last row added is such a case, and
        // its expected line ends in four bars with nothing between them.
        if (!field.isEmpty()) {
            b.setText(4, field);
            b.setText(5, label);
            b.setText(6, old);
            b.setText(7, now);
        }
    };
    add(4, u"l_ywlb"_s, u"业务类型"_s, QString(), u"4104"_s);
    add(2, u"en_je"_s, u"金额"_s, u"100"_s, u"1500000.5"_s);
    add(5, u"l_zqnm"_s, u"证券内码"_s, u"3"_s, QString());
    add(2, QString(), QString(), QString(), QString());
    const RecordsetPtr history = b.build();

    Rules::FieldDisplay display;
    // An empty title says that the list lacks the field. For l_zqnm the row then takes the
    // service's label 证券内码 and the raw value 3, which does not pass through `text`.
    display.title = [](const QString &field) {
        return field == u"l_ywlb"_s ? u"业务类型"_s : field == u"en_je"_s ? u"金额"_s : QString();
    };
    // The field name put in front marks the values that went through this function, so 100 must
    // arrive as en_je:100. An empty value stays empty.
    display.text = [](const QString &field, const QString &value) {
        return value.isEmpty() ? value : u"%1:%2"_s.arg(field, value);
    };
    const RecordsetPtr rows = Rules::DisplayRows(*history, display);
    ASSERT_EQ(rows->recordCount(), 4);
    QStringList shown;
    for (qsizetype i = 0; i < rows->recordCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < rows->fieldCount(); ++c)
            cells.append(rows->valueAt(rows->rowAt(i), c).toString());
        shown.append(cells.join(u'|'));
    }
    EXPECT_EQ(shown, (QStringList{
                         u"2024-03-05 09:30:01|clerk|导入|7|业务类型||l_ywlb:4104"_s,
                         u"2024-03-05 09:30:01|clerk|修改||金额|en_je:100|en_je:1500000.5"_s,
                         u"2024-03-05 09:30:01|clerk|撤销导入|7|证券内码|3|"_s,
                         u"2024-03-05 09:30:01|clerk|修改||||"_s,
                     }));
}

TEST(HistoryRows, nameEveryActionOfTheService)
{
    // 9 is a code without a label of its own, which has to come back as its number.
    EXPECT_EQ((QStringList{Rules::ActionLabel(1), Rules::ActionLabel(2), Rules::ActionLabel(3), Rules::ActionLabel(4),
                           Rules::ActionLabel(5), Rules::ActionLabel(9)}),
              (QStringList{u"新增"_s, u"修改"_s, u"删除"_s, u"导入"_s, u"撤销导入"_s, u"9"_s}));
}
