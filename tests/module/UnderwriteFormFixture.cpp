#include "UnderwriteFormFixture.h"

#include "Recordset.h"
#include "RowsetXml.h"
#include "CurrentAccountBook.h"
#include "GatewaySession.h"
#include "bwPubUtils.h"
#include "DemoData.h"

#include <QFile>

using namespace Qt::StringLiterals;

void UnderwriteFormFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QString error;
    ASSERT_TRUE(
        OpenGatewaySession(u"sqlite:"_s + m_dir.filePath(u"demo.sqlite"_s), u"admin"_s, &error, GatewayOpen::Create))
        << error.toStdString();
    DemoData::load(*CurrentGatewaySession(), u"admin"_s);
    SetHostExecutablePath(m_dir.filePath(u"bwhost"_s));
    SetCurrentAccountBook(u"1001"_s);
}

void UnderwriteFormFixture::TearDown()
{
    CloseGatewaySession();
    SetHostExecutablePath(QString());
    SetCurrentAccountBook(QString());
}

void UnderwriteFormFixture::setAccountDate(QDate day)
{
    QFile ini(m_dir.filePath(u"bwhost.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const qint64 step = QDate::currentDate().daysTo(day);
    ini.write("[SysInfo]\nAccountDateStep=" + QByteArray::number(step) + "\n");
}

DateTime UnderwriteFormFixture::accountDate()
{
    return GetAccountDate();
}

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
