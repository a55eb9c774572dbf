#include "ServiceError.h"

ServiceError::ServiceError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}
