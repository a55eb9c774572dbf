#pragma once

#include "ServicesGlobal.h"

#include <QString>
#include <QStringView>

#include <stdexcept>
#include <string_view>

// A service refused the request; the text is for the user. Raised anywhere inside a
// service, it rolls the call's transaction back and becomes the negative answer.
class SERVICES_EXPORT ServiceError : public std::runtime_error
{
public:
    enum class Kind {
        Refused, // the request is not done as it stands
        Stale,   // the entry is not as the caller last read it: changed or removed since
    };

    explicit ServiceError(const QString &message, Kind kind = Kind::Refused);
    // A refusal of the value of `attribute`.
    ServiceError(const QString &message, const QString &attribute);

    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }
    // The attribute of the parameter text or item the refusal is about; empty when it
    // is about none in particular.
    const QString &attribute() const { return m_attribute; }

    // A value as an error text quotes it: its first 50 characters, then "…" when it is
    // longer, so that a huge value gives a short line.
    static QString excerpt(QStringView value);
    static QString excerpt(std::string_view utf8);

private:
    QString m_message;
    Kind m_kind;
    QString m_attribute;
};
