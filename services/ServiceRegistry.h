#pragma once

#include "ServicesGlobal.h"
#include "Session.h"

#include "Recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class ServiceParams;

// What one call hands its service: the session, the parsed parameters, and where
// the answering record set goes.
struct ServiceCall
{
    Session &session;
    const ServiceParams &params;
    RecordsetPtr rows;
};

// A service answers 0 or more, or raises ServiceError.
using ServiceHandler = std::function<int(ServiceCall &)>;

// Business services by name.
class SERVICES_EXPORT ServiceRegistry
{
public:
    // A service that writes (`Session::Access::Write`) takes the write lock when its
    // transaction begins.
    void add(const QString &name, ServiceHandler handler, Session::Access access = Session::Access::Read);
    bool contains(const QString &name) const { return m_services.contains(name); }
    QStringList names() const;

    // Runs one service in one transaction: answers its number and record set, or a
    // negative number with the reason in `errorText`, having written nothing:
    // kChangedMeanwhile when the entry was changed or removed since the caller read
    // it (a list shown then no longer shows what is stored), else -1.
    static constexpr int kChangedMeanwhile = -2;
    int run(Session &session, const QString &name, const QString &params, RecordsetPtr &rows, QString &errorText) const;

    // Every service of the system.
    static const ServiceRegistry &standard();

private:
    struct Entry
    {
        ServiceHandler handler;
        Session::Access access;
    };
    QHash<QString, Entry> m_services;
};
