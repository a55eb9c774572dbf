// Who is signed in: on PostgreSQL the role the server authenticated, and no other
// name; on SQLite, a file of the desk's own, the name given, else the login name.
#include "ServiceFixture.h"

#include "ServiceError.h"
#include "ServiceRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// A complete save for book 1001 that is stored when the caller may write there, so a refusal below
// can come only from who is signed in.
const QString kAdd =
    uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="x" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo=""/>)"_s;

// Opens a session only to learn whether it is refused. A null string means it was accepted; an
// exception other than ServiceError passes through and fails the test.
QString refusalOf(const QString &name, const QString &url)
{
    try {
        Session s(DatabaseUrl::parse(url), name);
    } catch (const ServiceError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

using SignIn = BackendFixture;

TEST_P(SignIn, withoutANameAsTheRoleTheServerAuthenticatedOrTheLoginName)
{
    Session s(DatabaseUrl::parse(urlOf(u"clerk"_s)), QString());
    const QString expected = backend() == Backend::Postgres ? u"clerk"_s : Session::loginName();
    EXPECT_EQ(s.userName(), expected);
    // Two empty names would also compare equal, so the expected one must be shown to hold
    // something.
    EXPECT_FALSE(expected.isEmpty());
}

TEST_P(SignIn, aNameOtherThanTheRoleIsRefusedOnPostgresqlAndTakenOnSqlite)
{
    const QString refused = refusalOf(u"admin"_s, urlOf(u"clerk"_s));
    if (backend() == Backend::Postgres) {
        EXPECT_EQ(refused, u"用户“admin”与数据库服务器验证的用户“clerk”不符：使用PostgreSQL数据库时以数据库用户登录，"
                           "请在数据库地址中写明用户名，不要另给用户"_s);
        EXPECT_EQ(refusalOf(u"clerk"_s, urlOf(u"clerk"_s)), QString());
        // Role names are exact, as the server keeps them.
        EXPECT_NE(refusalOf(u"Clerk"_s, urlOf(u"clerk"_s)), QString());
    } else {
        EXPECT_EQ(refused, QString());
    }
}

TEST_P(SignIn, theRoleIsTheUserOfTheGrantsAndTheStamps)
{
    // Signed in as clerk either way: PostgreSQL gets no name and falls back to the role in the
    // URL, while SQLite must be told, or the login name would be used.
    Session clerk(DatabaseUrl::parse(urlOf(u"clerk"_s)), backend() == Backend::Postgres ? QString() : u"clerk"_s);
    RecordsetPtr rows;
    QString error;
    const int id = ServiceRegistry::standard().run(clerk, u"UnderwriteTrade_Add"_s, kAdd, rows, error);
    ASSERT_EQ(error, QString());
    EXPECT_EQ(scalar(u"SELECT vc_creator FROM underwrite_trades WHERE L_ID = %1"_s.arg(id)).toString(), u"clerk"_s);
    // clerk may write to book 1001, as the add showed, but not delete from it.
    EXPECT_EQ(
        ServiceRegistry::standard().run(clerk, u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(id), rows, error),
        -1);
    EXPECT_EQ(error, u"用户“clerk”没有账套1001的删除权限"_s);
}

TEST_P(SignIn, aUserTheTableDoesNotKnowIsRefused)
{
    // PostgreSQL must have the role before it can authenticate it. The session itself opens on
    // both backends; the refusal comes from run().
    if (backend() == Backend::Postgres)
        addRole(u"outsider"_s);
    Session outsider(DatabaseUrl::parse(urlOf(u"outsider"_s)), u"outsider"_s);
    RecordsetPtr rows;
    QString error;
    EXPECT_EQ(ServiceRegistry::standard().run(outsider, u"UnderwriteTrade_Add"_s, kAdd, rows, error), -1);
    EXPECT_EQ(error, u"用户“outsider”未登记，不能使用业务服务"_s);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
}

INSTANTIATE_ON_BOTH_BACKENDS(SignIn);
