#pragma once

#include "ServicesGlobal.h"

#include <QString>

#include <stdexcept>

// A service refused the request; the text is for the user. Raised anywhere inside a
// service, it rolls the call's transaction back and becomes the negative answer.
class SERVICES_EXPORT ServiceError : public std::runtime_error
{
public:
    explicit ServiceError(const QString &message);

    QString message() const { return m_message; }

private:
    QString m_message;
};
