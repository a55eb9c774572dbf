#include "ServiceError.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kExcerptCharacters = 50;

} // namespace

ServiceError::ServiceError(const QString &message, Kind kind)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_kind(kind)
{
}

ServiceError::ServiceError(const QString &message, const QString &attribute)
    : ServiceError(message)
{
    m_attribute = attribute;
}

QString ServiceError::excerpt(QStringView value)
{
    // Characters, not UTF-16 units: a pair of surrogates is never cut.
    qsizetype at = 0;
    for (qsizetype n = 0; at < value.size(); ++n) {
        if (n == kExcerptCharacters)
            return value.first(at).toString() + u'…';
        at += value[at].isHighSurrogate() && at + 1 < value.size() && value[at + 1].isLowSurrogate() ? 2 : 1;
    }
    return value.toString();
}

QString ServiceError::excerpt(std::string_view utf8)
{
    // 4 bytes a character at most: these bytes hold more than 50 characters whenever the
    // value is longer, and a character cut at their end lies beyond the 50 kept.
    const std::string_view head = utf8.substr(0, size_t(4 * (kExcerptCharacters + 1)));
    return excerpt(QStringView(QString::fromUtf8(head.data(), qsizetype(head.size()))));
}
