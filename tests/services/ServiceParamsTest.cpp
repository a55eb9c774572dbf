#include "DatabaseUrl.h"
#include "ServiceError.h"
#include "ServiceParams.h"

#include "CaseName.h"
#include "ServiceFixture.h"

using namespace Qt::StringLiterals;

namespace {

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ServiceError &e) {
        return e.message();
    }
    return QString();
}

struct DateCase
{
    const char *name;
    std::string text;
    QDate expected; // invalid: refused
};

class ServiceParamsDate : public ::testing::TestWithParam<DateCase>
{};

} // namespace

TEST_P(ServiceParamsDate, takesTheFormsTheScreenSends)
{
    const DateCase &c = GetParam();
    const auto parsed = ServiceParams::parseDate(c.text);
    EXPECT_EQ(parsed.value_or(QDate()), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Forms, ServiceParamsDate,
                         ::testing::ValuesIn(std::vector<DateCase>{
                             {"iso", "2024-03-05", QDate(2024, 3, 5)},
                             {"isoWithoutZeros", "2024-3-5", QDate(2024, 3, 5)},
                             {"slashes", "2024/03/05", QDate(2024, 3, 5)},
                             {"digitsOnly", "20240305", QDate(2024, 3, 5)},
                             {"spacesAround", " 2024-03-05 ", QDate(2024, 3, 5)},
                             {"withTime", "2024-03-05 10:30:00", QDate(2024, 3, 5)},
                             {"withIsoTime", "2024-03-05T10:30:00", QDate(2024, 3, 5)},
                             {"beforeTheEpoch", "18991231", QDate(1899, 12, 31)},
                             {"noSuchDay", "2024-02-30", QDate()},
                             {"noSuchMonth", "20241301", QDate()},
                             {"noDay", "2024-03", QDate()},
                             {"localOrder", "05.03.2024", QDate()},
                             {"noSuchHour", "2024-03-05 25:00:00", QDate()},
                             {"empty", "", QDate()},
                             {"letters", "abc", QDate()},
                         }),
                         caseName);

TEST(ServiceParamsTest, numbersAndIntegers)
{
    EXPECT_EQ(ServiceParams::parseInteger(" 1001 ").value_or(-1), 1001);
    EXPECT_EQ(ServiceParams::parseInteger("-1").value_or(0), -1);
    EXPECT_FALSE(ServiceParams::parseInteger("10.5").has_value());
    EXPECT_FALSE(ServiceParams::parseInteger("").has_value());
    EXPECT_FALSE(ServiceParams::parseInteger("12a").has_value());
    EXPECT_EQ(ServiceParams::parseNumber("1500000").value_or(0), 1500000.0);
    EXPECT_EQ(ServiceParams::parseNumber("0.25").value_or(0), 0.25);
    EXPECT_EQ(ServiceParams::parseNumber("1.5E6").value_or(0), 1500000.0);
    EXPECT_FALSE(ServiceParams::parseNumber("1,500").has_value());
    EXPECT_FALSE(ServiceParams::parseNumber("nan").has_value());
    EXPECT_FALSE(ServiceParams::parseNumber("inf").has_value());
}

TEST(ServiceParamsTest, elementAndAttributes)
{
    const ServiceParams upper(uR"(<Param fundid="1001" zqnm="" memo="a &amp; b"/>)"_s);
    EXPECT_EQ(upper.integer("fundid"), 1001);
    EXPECT_FALSE(upper.optionalInteger("zqnm").has_value());
    EXPECT_EQ(upper.text("memo"), u"a & b"_s);
    EXPECT_EQ(upper.text("absent", u"x"_s), u"x"_s);
    EXPECT_EQ(upper.number("absent", 7), 7.0);
    const ServiceParams lower(uR"(<param FundID="7"/>)"_s);
    EXPECT_EQ(lower.integer("FundID"), 7);
    EXPECT_EQ(errorOf([&] { lower.integer("fundid"); }), u"参数缺少属性“fundid”"_s);
    EXPECT_EQ(ServiceParams(QString()).root().name(), std::string("Param"));
    EXPECT_EQ(errorOf([] { ServiceParams(u"<Param a=\"1\"><"_s); }), u"参数不是有效的XML文本（第14个字符附近有误）"_s);
    EXPECT_EQ(errorOf([] { ServiceParams(u"<Params/>"_s); }), u"参数的根元素应为Param，而不是“Params”"_s);
}

TEST(ServiceParamsTest, theSourceIsTheTextAsItCame)
{
    for (const QString &text : {uR"(<Param a="1"/>)"_s, u"  <Param/>\n"_s, u"<Param memo=\"😀&amp;\"/>"_s})
        EXPECT_EQ(ServiceParams(text).sourceText(), text);
    // Nothing stands for an element without attributes.
    EXPECT_EQ(ServiceParams(QString()).sourceText(), u"<Param/>"_s);
}

TEST(DatabaseUrlTest, theTlsSettingsOfTheQueryGoToTheConnectionAndNothingElse)
{
    const DatabaseUrl url = DatabaseUrl::parse(
        u"postgresql://clerk:pw@db.example/books?sslmode=verify-full&sslrootcert=/etc/bw/%E6%A0%B9%20ca's.crt"_s);
    EXPECT_EQ(url.database, u"books"_s);
    EXPECT_EQ(url.tlsOptions(), u"sslmode='verify-full';sslrootcert='/etc/bw/根 ca\\'s.crt'"_s);
    EXPECT_EQ(url.redacted(),
              u"postgresql://clerk@db.example:5432/books?sslmode=verify-full&sslrootcert=/etc/bw/根 ca's.crt"_s);
    EXPECT_EQ(DatabaseUrl::parse(u"postgresql://h/db"_s).tlsOptions(), QString());
}

namespace {

struct RefusedUrl
{
    const char *name;
    QString url;
    QString error;
};

class DatabaseUrlRefused : public ::testing::TestWithParam<RefusedUrl>
{};

} // namespace

TEST_P(DatabaseUrlRefused, saysWhatIsWrongWithTheQuery)
{
    const RefusedUrl &c = GetParam();
    EXPECT_EQ(errorOf([&c] { DatabaseUrl::parse(c.url); }), c.error) << c.url.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    TlsSettings, DatabaseUrlRefused,
    ::testing::ValuesIn(std::vector<RefusedUrl>{
        {"unknownParameter", u"postgresql://h/db?ssl=true"_s,
         u"数据库地址中的参数“ssl”无法识别，可用的参数为sslmode、sslrootcert、sslcert、sslkey、sslcrl"_s},
        {"passwordParameter", u"postgresql://h/db?password=x"_s,
         u"数据库地址中的参数“password”无法识别，可用的参数为sslmode、sslrootcert、sslcert、sslkey、sslcrl"_s},
        {"unknownMode", u"postgresql://h/db?sslmode=on"_s,
         u"数据库地址中sslmode的值“on”不正确，应为disable、allow、prefer、require、verify-ca、verify-full之一"_s},
        {"semicolonInAPath", u"postgresql://h/db?sslrootcert=a%3Bb"_s,
         u"数据库地址中sslrootcert的值不能为空或含有分号"_s},
        {"emptyPath", u"postgresql://h/db?sslkey="_s, u"数据库地址中sslkey的值不能为空或含有分号"_s},
        {"modeTwice", u"postgresql://h/db?sslmode=require&sslmode=disable"_s, u"数据库地址中的参数sslmode只能给一次"_s},
    }),
    caseName);

TEST(DatabaseUrlTest, aPasswordOnTheCommandLineIsWarnedOf)
{
    EXPECT_EQ(DatabaseUrl::passwordOnCommandLineWarning(u"postgresql://clerk:s3cret@db/books"_s),
              u"警告：命令行上的数据库密码会出现在本机的进程列表中；请改用环境变量BW_DATABASE_PASSWORD、"
              "bwhost.ini的[Database] Password或PostgreSQL的密码文件~/.pgpass"_s);
    for (const QString &quiet : {u"postgresql://clerk@db/books"_s, u"sqlite:/tmp/a:b@c"_s, QString()})
        EXPECT_EQ(DatabaseUrl::passwordOnCommandLineWarning(quiet), QString()) << quiet.toStdString();
}

TEST(DatabaseUrlTest, sqliteAndPostgresql)
{
    const DatabaseUrl file = DatabaseUrl::parse(u"sqlite:/tmp/x/bw.sqlite"_s);
    EXPECT_EQ(file.kind, DatabaseUrl::Kind::Sqlite);
    EXPECT_EQ(file.path, u"/tmp/x/bw.sqlite"_s);
    EXPECT_EQ(DatabaseUrl::parse(u"sqlite:///tmp/y.db"_s).path, u"/tmp/y.db"_s);
    EXPECT_EQ(DatabaseUrl::parse(u"sqlite:rel/y.db"_s).path, u"rel/y.db"_s);

    const DatabaseUrl pg = DatabaseUrl::parse(u"postgresql://bw:s%40cret@db.example:6543/books"_s);
    EXPECT_EQ(pg.kind, DatabaseUrl::Kind::Postgres);
    EXPECT_EQ(pg.user, u"bw"_s);
    EXPECT_EQ(pg.password, u"s@cret"_s);
    EXPECT_EQ(pg.host, u"db.example"_s);
    EXPECT_EQ(pg.port, 6543);
    EXPECT_EQ(pg.database, u"books"_s);
    EXPECT_EQ(pg.redacted(), u"postgresql://bw@db.example:6543/books"_s);
    EXPECT_EQ(DatabaseUrl::parse(u"postgresql://h/db"_s).port, 5432);

    EXPECT_EQ(errorOf([] { DatabaseUrl::parse(u"mysql://a/b"_s); }), u"数据库地址应以sqlite:或postgresql://开头"_s);
    EXPECT_EQ(errorOf([] { DatabaseUrl::parse(u"sqlite:"_s); }), u"数据库地址“sqlite:”缺少SQLite文件路径"_s);
    EXPECT_EQ(errorOf([] { DatabaseUrl::parse(u"postgresql://u:p@h:5432/"_s); }),
              u"PostgreSQL数据库地址缺少数据库名"_s);
}
