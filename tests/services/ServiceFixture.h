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

// A temporary SQLite database with a small known data set:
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

    Session &session(const QString &user = QStringLiteral("admin"));
    Answer call(const QString &service, const QString &params, const QString &user = QStringLiteral("admin"));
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
    std::map<QString, std::unique_ptr<Session>> m_sessions;
};
