#pragma once

#include "FrameworkDataGlobal.h"

#include <QString>
#include <QStringView>

#include <stdexcept>

// The one exception type of the data layer: bad criteria, unknown fields, values that
// do not convert, documents that are not rowsets. The text is for the user.
class FRAMEWORKDATA_EXPORT DataError : public std::runtime_error
{
public:
    explicit DataError(const QString &message);

    QString message() const { return m_message; }

    // What a message quotes of an offending value: at most its first 50 characters,
    // then "…", so that a huge value does not make a huge message.
    static QString excerpt(QStringView text);

private:
    QString m_message;
};
