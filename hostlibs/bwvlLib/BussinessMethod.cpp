#include "BussinessMethod.h"

#include "GatewayScript.h"
#include "GatewaySession.h"

#include "ServiceError.h"
#include "ServiceRegistry.h"

using namespace Qt::StringLiterals;

static_assert(kBussinessChangedMeanwhile == ServiceRegistry::kChangedMeanwhile);

int BussinessMethod(const QString &service, const QString &params, QVariant &result, QString &errorText)
{
    result = QVariant();
    errorText.clear();
    if (const std::optional<int> scripted = GatewayScript::intercept(service, params, result, errorText))
        return *scripted;
    const ServiceRegistry &registry = ServiceRegistry::standard();
    if (!registry.contains(service)) {
        errorText = u"业务服务“%1”不存在"_s.arg(ServiceError::excerpt(service));
        return -1;
    }
    Session *session = CurrentGatewaySession();
    if (!session) {
        errorText = u"尚未连接数据库，无法调用业务服务“%1”"_s.arg(ServiceError::excerpt(service));
        return -1;
    }
    RecordsetPtr rows;
    const int code = registry.run(*session, service, params, rows, errorText);
    // In this process the record set itself goes to the caller: writing it as rowset
    // XML only to read it back would cost a multiple of its memory and time.
    if (code >= 0 && rows)
        result = QVariant::fromValue(rows);
    return code;
}
