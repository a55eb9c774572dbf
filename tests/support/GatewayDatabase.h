#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary SQLite database opened as the gateway's session for user "admin",
// with the users, books and grants the lookups read. Closed again when destroyed.
class GatewayDatabase
{
public:
    GatewayDatabase();
    ~GatewayDatabase();
    GatewayDatabase(const GatewayDatabase &) = delete;
    GatewayDatabase &operator=(const GatewayDatabase &) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }

    // Runs statements of the test's own; false with the reason in error().
    bool exec(const QStringList &statements);
    // Rows of a plain query, each row's columns joined by "|".
    QStringList rows(const QString &select);

private:
    QTemporaryDir m_dir;
    bool m_open = false;
    QString m_error;
};
