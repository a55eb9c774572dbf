/*
 * Carries one message in two forms, UTF-8 bytes for what() and the unchanged QString for
 * message(), and shortens the values that messages quote.
 */
#include "DataError.h"

DataError::DataError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString DataError::excerpt(QStringView text)
{
    constexpr qsizetype kQuoted = 50;
    if (text.size() <= kQuoted)
        return text.toString();
    // Do not cut a surrogate pair in two.
    qsizetype cut = kQuoted;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut).toString() + QChar(0x2026);
}
