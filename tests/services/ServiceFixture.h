#pragma once

#include "Recordset.h"
#include "Session.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// What one service call answered, its record set having gone through rowset XML
// and back as the screen receives it.
struct Answer
{
    int code = 0;
    QString error;
    RecordsetPtr rows;

    // Text of a field in row `row` (0-based).
    QString text(int row, const char *field) const;
    QVariant value(int row, const char *field) const;
    qsizetype count() const { return rows ? rows->recordCount() : -1; }
};

enum class Backend { Sqlite, Postgres };

// A temporary database with a small known data set, by default a SQLite file; on
// PostgreSQL a database of its own on the test program's server, copied from one
// that the role "bw" made and whose rows (not its schema) the role "bw_desk" may
// read and write; every user of the set is a role of that name in "bw_desk" and
// signs in as that role:
//   users admin (grant 3 on 1001 and 1002), clerk (1 on 1001), remover (2 on 1001),
//   reader (0 on 1001), stranger (no grant); books 1001, 1002 (fund), 1003 (management);
//   securities 1 600000 (SH), 2 000001 (SZ), 3 2100001.IB (interbank bond, written 2100001),
//   4 810001 (Beijing, category 2 sub-category 4), 5 830799 (Beijing stock);
//   counterparties 100001, 100002 (kind 1), 100003 (kind 2);
//   own accounts B881001001, 0899001002 of 1001 and B881002001 of 1002.
class ServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    virtual Backend backend() const { return Backend::Sqlite; }
    // The address on which `user` signs in.
    QString urlOf(const QString &user) const;
    // Makes `role` a login role in "bw_desk" (PostgreSQL).
    void addRole(const QString &role);
    // SQL run as "bw" in the test's PostgreSQL database; fails the test when it fails.
    void asOwner(const QString &sql);

    Session &session(const QString &user = QStringLiteral("admin"));
    Answer call(const QString &service, const QString &params, const QString &user = QStringLiteral("admin"));
    // Who runs the test's own statements below: on PostgreSQL the owner "bw".
    Session &owner();
    // Rows of a table, by a plain SELECT of the test's own.
    qint64 countRows(const QString &table);
    // The first value of a plain SELECT of the test's own; Null when there is no row.
    QVariant scalar(const QString &select);
    // Statements of the test's own, outside any service.
    void exec(const QStringList &statements);
    qint64 addEntry(const QString &params, const QString &user = QStringLiteral("admin"));

    QString databaseFile() const { return m_dir.filePath(QStringLiteral("test.sqlite")); }

private:
    QTemporaryDir m_dir;
    QString m_postgresDatabase;
    std::map<QString, std::unique_ptr<Session>> m_sessions;
    std::unique_ptr<Session> m_owner;
};

// The same tests on SQLite and on PostgreSQL.
class BackendFixture : public ServiceFixture, public ::testing::WithParamInterface<Backend>
{
protected:
    Backend backend() const override { return GetParam(); }
};

std::string BackendName(const ::testing::TestParamInfo<Backend> &info);

#define INSTANTIATE_ON_BOTH_BACKENDS(suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName)

// A table of cases (each with its `name`), each run on SQLite and on PostgreSQL, over the
// fixture `Base`.
template <typename Case, typename Base = ServiceFixture>
class BackendCaseFixture : public Base, public ::testing::WithParamInterface<std::tuple<Backend, Case>>
{
protected:
    Backend backend() const override { return std::get<0>(this->GetParam()); }
    const Case &testCase() const { return std::get<1>(this->GetParam()); }
};

// "Sqlite_name", "Postgres_name".
struct BackendCaseName
{
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Backend, Case>> &info) const
    {
        return BackendName({std::get<0>(info.param), info.index}) + "_" + std::string(std::get<1>(info.param).name);
    }
};

inline constexpr BackendCaseName backendCaseName;

#define INSTANTIATE_CASES_ON_BOTH_BACKENDS(suite, cases)                                                               \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        Backends, suite,                                                                                               \
        ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres), ::testing::ValuesIn(cases)),         \
        backendCaseName)
