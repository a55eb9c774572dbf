#include "ServiceParams.h"

#include "ServiceError.h"

#include <charconv>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

QString name(const char *attribute)
{
    return QString::fromUtf8(attribute);
}

bool digits(std::string_view s)
{
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return !s.empty();
}

int decimal(std::string_view s)
{
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

} // namespace

ServiceParams::ServiceParams(const QString &text)
{
    m_buffer = text.trimmed().isEmpty() ? QByteArray("<Param/>") : text.toUtf8();
    const pugi::xml_parse_result parsed = m_document.load_buffer_inplace(m_buffer.data(), size_t(m_buffer.size()),
                                                                         pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        throw ServiceError(u"参数不是有效的XML文本（第%1个字符附近有误）"_s.arg(parsed.offset + 1));
    m_root = m_document.document_element();
    if (!m_root || qstricmp(m_root.name(), "param") != 0)
        throw ServiceError(u"参数的根元素应为Param，而不是“%1”"_s.arg(QString::fromUtf8(m_root.name())));
}

bool ServiceParams::has(const char *attribute) const
{
    return bool(m_root.attribute(attribute));
}

pugi::xml_attribute ServiceParams::required(const char *attribute) const
{
    const pugi::xml_attribute a = m_root.attribute(attribute);
    if (!a)
        throw ServiceError(u"参数缺少属性“%1”"_s.arg(name(attribute)));
    return a;
}

QString ServiceParams::text(const char *attribute) const
{
    return QString::fromUtf8(required(attribute).value());
}

QString ServiceParams::text(const char *attribute, const QString &fallback) const
{
    const pugi::xml_attribute a = m_root.attribute(attribute);
    return a ? QString::fromUtf8(a.value()) : fallback;
}

qint64 ServiceParams::integer(const char *attribute) const
{
    const char *value = required(attribute).value();
    const auto v = parseInteger(value);
    if (!v)
        throw ServiceError(u"参数“%1”的值“%2”不是整数"_s.arg(name(attribute), QString::fromUtf8(value)));
    return *v;
}

std::optional<qint64> ServiceParams::optionalInteger(const char *attribute) const
{
    const pugi::xml_attribute a = m_root.attribute(attribute);
    if (!a || trimmed(a.value()).empty())
        return std::nullopt;
    return integer(attribute);
}

double ServiceParams::number(const char *attribute) const
{
    const char *value = required(attribute).value();
    const auto v = parseNumber(value);
    if (!v)
        throw ServiceError(u"参数“%1”的值“%2”不是数字"_s.arg(name(attribute), QString::fromUtf8(value)));
    return *v;
}

double ServiceParams::number(const char *attribute, double fallback) const
{
    const pugi::xml_attribute a = m_root.attribute(attribute);
    if (!a || trimmed(a.value()).empty())
        return fallback;
    return number(attribute);
}

QDate ServiceParams::date(const char *attribute) const
{
    const char *value = required(attribute).value();
    const auto v = parseDate(value);
    if (!v)
        throw ServiceError(u"参数“%1”的值“%2”不是有效日期"_s.arg(name(attribute), QString::fromUtf8(value)));
    return *v;
}

std::optional<qint64> ServiceParams::parseInteger(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ServiceParams::parseNumber(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDate> ServiceParams::parseDate(std::string_view text)
{
    text = trimmed(text);
    int y = 0, m = 0, d = 0;
    if (text.size() == 8 && digits(text)) {
        y = decimal(text.substr(0, 4));
        m = decimal(text.substr(4, 2));
        d = decimal(text.substr(6, 2));
    } else {
        // y-m-d or y/m/d, then an optional time after a blank or 'T'.
        const size_t timeAt = text.find_first_of(" T");
        const std::string_view datePart = text.substr(0, timeAt);
        const char sep = datePart.find('/') != std::string_view::npos ? '/' : '-';
        const size_t a = datePart.find(sep);
        const size_t b = a == std::string_view::npos ? a : datePart.find(sep, a + 1);
        if (b == std::string_view::npos)
            return std::nullopt;
        const std::string_view ys = datePart.substr(0, a), ms = datePart.substr(a + 1, b - a - 1),
                               ds = datePart.substr(b + 1);
        if (ys.size() != 4 || !digits(ys) || ms.size() > 2 || !digits(ms) || ds.size() > 2 || !digits(ds))
            return std::nullopt;
        y = decimal(ys);
        m = decimal(ms);
        d = decimal(ds);
        if (timeAt != std::string_view::npos) {
            const std::string_view timePart = trimmed(text.substr(timeAt + 1));
            const QString t = QString::fromLatin1(timePart.data(), qsizetype(timePart.size()));
            if (!QTime::fromString(t, u"H:m:s"_s).isValid() && !QTime::fromString(t, u"H:m"_s).isValid()
                && !QTime::fromString(t, u"H:m:s.z"_s).isValid())
                return std::nullopt;
        }
    }
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}
