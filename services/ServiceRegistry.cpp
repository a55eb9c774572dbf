/*
 * Maps names to business services and runs one per call inside a database transaction. The
 * parameters are parsed before the transaction begins, with the access stored at registration; the
 * user check, the handler and the commit follow. A caught exception becomes an error text and a
 * negative number, after a rollback if a transaction was open.
 */
#include "ServiceRegistry.h"

#include "CounterpartyServices.h"
#include "EntryHistory.h"
#include "ImportBatches.h"
#include "ServiceError.h"
#include "ServiceParams.h"
#include "Session.h"
#include "StockServices.h"
#include "SystemServices.h"
#include "UnderwriteImportService.h"
#include "UnderwriteTradeServices.h"

#include "DataError.h"

#include <new>

using namespace Qt::StringLiterals;

void ServiceRegistry::add(const QString &name, ServiceHandler handler, Session::Access access)
{
    // Adding a name again replaces its earlier handler and access.
    m_services.insert(name, Entry{std::move(handler), access});
}

QStringList ServiceRegistry::names() const
{
    QStringList list = m_services.keys();
    // QHash gives its keys in no fixed order.
    list.sort();
    return list;
}

int ServiceRegistry::run(Session &session, const QString &name, const QString &params, RecordsetPtr &rows,
                         QString &errorText) const
{
    rows.reset();
    errorText.clear();
    const auto it = m_services.constFind(name);
    if (it == m_services.cend()) {
        errorText = u"业务服务“%1”不存在"_s.arg(ServiceError::excerpt(name));
        return -1;
    }

    bool inTransaction = false;
    int failed = -1;
    try {
        const ServiceParams parsed(params);
        session.begin(it->access);
        // Set only after begin returns, since a begin that raises leaves no transaction open; a
        // commit that raises leaves this true, so the rollback below runs.
        inTransaction = true;
        session.requireKnownUser();
        ServiceCall call{session, parsed, nullptr};
        const int result = it->handler(call);
        session.commit();
        inTransaction = false;
        // Handed over only after the commit, so a failed call leaves the caller's record set
        // empty.
        rows = std::move(call.rows);
        // Negative numbers mean failure to the caller, so a handler's -3 is answered as 0.
        return result < 0 ? 0 : result;
    } catch (const ServiceError &e) {
        errorText = e.message();
        if (e.kind() == ServiceError::Kind::Stale)
            failed = kChangedMeanwhile;
    } catch (const DataError &e) {
        errorText = e.message();
    } catch (const std::bad_alloc &) {
        errorText = u"内存不足，业务服务“%1”未能完成"_s.arg(name);
    } catch (const std::exception &e) {
        errorText = u"业务服务“%1”出错：%2"_s.arg(name, QString::fromLocal8Bit(e.what()));
    }
    if (inTransaction)
        session.rollback();
    if (errorText.isEmpty())
        errorText = u"业务服务“%1”失败"_s.arg(name);
    return failed;
}

const ServiceRegistry &ServiceRegistry::standard()
{
    static const ServiceRegistry registry = [] {
        ServiceRegistry r;
        StockServices::registerAll(r);
        CounterpartyServices::registerAll(r);
        UnderwriteTradeServices::registerAll(r);
        UnderwriteImportService::registerAll(r);
        ImportBatches::registerAll(r);
        EntryHistory::registerAll(r);
        SystemServices::registerAll(r);
        return r;
    }();
    return registry;
}
