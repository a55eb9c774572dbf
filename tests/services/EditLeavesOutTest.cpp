// A change whose text leaves out an attribute keeps that field as stored (as a change
// written before a column existed would), while an attribute given empty is taken as
// sent; on SQLite and on PostgreSQL.
#include "ServiceFixture.h"

#include "Decimal.h"
#include "ValueParser.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The attributes of a save, each "name=\"value\"".
const QStringList kStoredAttributes = {
    u"ywlb=\"4100\""_s, u"ztbh=\"1001\""_s,       u"date=\"2024-03-05\""_s, u"zqnm=\"1\""_s,
    u"zqmc=\"自定名称\""_s, u"fy=\"12.5\""_s,     u"sl=\"1000\""_s,         u"je=\"1500000\""_s,
    u"cxs=\"1\""_s,         u"tj=\"3\""_s,         u"jsfs=\"1\""_s,          u"bfzh=\"B881001001\""_s,
    u"jyds=\"100001\""_s,   u"memo=\"首次承销\""_s};

// The change: every attribute but `leftOut` with another value.
QString changeWithout(const QString &id, const QString &leftOut)
{
    const QStringList changed = {
        u"ywlb=\"4101\""_s, u"ztbh=\"1001\""_s,     u"date=\"2024-03-06\""_s, u"zqnm=\"1\""_s,
        u"zqmc=\"改后名称\""_s, u"fy=\"7\""_s,      u"sl=\"20\""_s,           u"je=\"99\""_s,
        u"cxs=\"2\""_s,         u"tj=\"1\""_s,       u"jsfs=\"2\""_s,          u"bfzh=\"0899001002\""_s,
        u"jyds=\"100002\""_s,   u"memo=\"改后备注\""_s};
    QStringList attributes;
    for (const QString &a : changed) {
        if (!a.startsWith(leftOut + u'='))
            attributes.append(a);
    }
    return u"<Param id=\"%1\" %2/>"_s.arg(id, attributes.join(u' '));
}

} // namespace

class EditLeavesOut : public BackendFixture
{
protected:
    QString stored(const QString &id, const char *column)
    {
        return scalar(u"SELECT %1 FROM underwrite_trades WHERE L_ID = %2"_s.arg(QLatin1StringView(column), id))
            .toString();
    }
    // A money column's value as its decimal text: SQLite keeps ten-thousandths.
    QString storedMoney(const QString &id, const char *column)
    {
        const QVariant v =
            scalar(u"SELECT %1 FROM underwrite_trades WHERE L_ID = %2"_s.arg(QLatin1StringView(column), id));
        if (backend() == Backend::Sqlite)
            return Decimal::fromCurrencyUnits(v.toLongLong()).toString();
        Decimal d;
        ValueParser::parseDecimal(QStringView(v.toString()), d);
        return d.toString();
    }
    QString add()
    {
        return QString::number(addEntry(u"<Param "_s + kStoredAttributes.join(u' ') + u"/>"_s));
    }
};

TEST_P(EditLeavesOut, aFieldWhoseAttributeIsLeftOutStaysAsStored)
{
    struct Field
    {
        const char *attribute;
        const char *column;
        QString stored;
        QString changed;
    };
    const QList<Field> fields = {
        {"zqmc", "vc_zqmc", u"自定名称"_s, u"改后名称"_s}, {"fy", "en_fy", u"12.5"_s, u"7"_s},
        {"sl", "l_sl", u"1000"_s, u"20"_s},                 {"jsfs", "l_jsfs", u"1"_s, u"2"_s},
        {"bfzh", "vc_bfzh", u"B881001001"_s, u"0899001002"_s}, {"jyds", "vc_jyds", u"100001"_s, u"100002"_s},
        {"memo", "vc_memo", u"首次承销"_s, u"改后备注"_s}};
    for (const Field &left : fields) {
        const QString id = add();
        const Answer changed = call(u"UnderwriteTrade_Edit"_s, changeWithout(id, QLatin1StringView(left.attribute)));
        ASSERT_EQ(changed.error, QString()) << left.attribute;
        for (const Field &f : fields) {
            const QString expected = f.attribute == left.attribute ? f.stored : f.changed;
            const bool money = qstrcmp(f.column, "en_fy") == 0 || qstrcmp(f.column, "l_sl") == 0;
            const QString value = money ? storedMoney(id, f.column) : stored(id, f.column);
            EXPECT_EQ(value, expected) << "left out " << left.attribute << ", field " << f.column;
        }
        // What the change did send is stored, with its stamp.
        EXPECT_EQ(stored(id, "l_ywlb"), u"4101"_s) << left.attribute;
        EXPECT_EQ(stored(id, "l_revision"), u"1"_s) << left.attribute;
    }
}

TEST_P(EditLeavesOut, aNameLeftOutFollowsTheSecurityWhenTheChangeNamesAnother)
{
    const QString id = add();
    QString change = changeWithout(id, u"zqmc"_s);
    change.replace(u"zqnm=\"1\""_s, u"zqnm=\"2\""_s);
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, change).error, QString());
    EXPECT_EQ(stored(id, "l_zqnm"), u"2"_s);
    EXPECT_EQ(stored(id, "vc_zqmc"), scalar(u"SELECT vc_zqmc FROM securities WHERE l_zqnm = 2"_s).toString());
    EXPECT_EQ(stored(id, "vc_zqdm"), u"000001"_s);
}

TEST_P(EditLeavesOut, anAttributeGivenEmptyIsTakenAsSent)
{
    const QString id = add();
    QString change = changeWithout(id, QString());
    change.replace(u"jsfs=\"2\""_s, u"jsfs=\"\""_s);
    change.replace(u"memo=\"改后备注\""_s, u"memo=\"\""_s);
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, change).error, QString());
    EXPECT_TRUE(scalar(u"SELECT l_jsfs FROM underwrite_trades WHERE L_ID = "_s + id).isNull());
    EXPECT_EQ(stored(id, "vc_memo"), QString());
}

TEST_P(EditLeavesOut, aRequiredAttributeLeftOutIsStillRefused)
{
    const QString id = add();
    const Answer refused = call(u"UnderwriteTrade_Edit"_s, changeWithout(id, u"je"_s));
    EXPECT_EQ(refused.error, u"参数缺少属性“je”"_s);
    EXPECT_EQ(storedMoney(id, "en_je"), u"1500000"_s);
}

INSTANTIATE_ON_BOTH_BACKENDS(EditLeavesOut);
