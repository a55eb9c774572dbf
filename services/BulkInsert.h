#pragma once

#include "ServicesGlobal.h"

#include <QString>

#include <memory>
#include <string_view>

class Session;

// One prepared statement run once per row of a bulk write, inside the caller's
// transaction. On SQLite it binds the values straight into the database's own
// statement, texts as the UTF-8 they arrived in; elsewhere it goes through Qt.
// Columns count from 0.
class SERVICES_EXPORT BulkInsert
{
public:
    // Raises ServiceError when the statement does not prepare.
    static std::unique_ptr<BulkInsert> prepare(const Session &session, const QString &sql);
    virtual ~BulkInsert();

    virtual void bindInt(int column, qint64 value) = 0;
    virtual void bindDouble(int column, double value) = 0;
    // UTF-8 that must stay valid until step() returns; never Null.
    virtual void bindText(int column, std::string_view utf8) = 0;
    virtual void bindNull(int column) = 0;
    // Runs the statement with the values bound; raises ServiceError with the reason.
    virtual void step() = 0;
};
