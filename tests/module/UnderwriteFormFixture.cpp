/*
 * Gives each test its own SQLite gateway session filled with demo data, sets the host path and
 * account book to go with it, and clears all three again afterwards.
 */
#include "UnderwriteFormFixture.h"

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
    // The ini holds an offset in days from today, not a date: with today 2020-07-02 and `day`
    // 2020-06-30 the step is -2.
    const qint64 step = QDate::currentDate().daysTo(day);
    ini.write("[SysInfo]\nAccountDateStep=" + QByteArray::number(step) + "\n");
}

DateTime UnderwriteFormFixture::accountDate()
{
    return GetAccountDate();
}
