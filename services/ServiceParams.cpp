/*
 * Turns a request's XML text into one checked root element and reads typed values from its
 * attributes. The constructor checks in a fixed order: surrogate pairs, characters and references
 * in the raw UTF-8, the parse, then the shape of the document. The order matters because parsing
 * in place rewrites the buffer. The readers look only at the root's attributes and hand number and
 * date texts to static parsers, which answer nullopt for a bad value; the readers turn that into a
 * ServiceError quoting it.
 */
#include "ServiceParams.h"

#include "ServiceError.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Strips the four blanks XML knows from both ends. The result is a view into the caller's bytes,
// so it lives no longer than they do.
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

// An empty text is not digits, so callers need no separate check for a missing part.
bool digits(std::string_view s)
{
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return !s.empty();
}

// Expects text that digits() has passed, and short: there is no overflow check, and the callers
// give it at most 4 digits.
int decimal(std::string_view s)
{
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// The 1-based character at a byte offset of a UTF-8 text.
qsizetype characterAt(std::string_view utf8, size_t offset)
{
    qsizetype n = 1;
    // Bytes of the form 10xxxxxx continue a character, so only the others count. In "中&" the '&'
    // is at byte 3; one lead byte precedes it, which makes it character 2.
    for (size_t i = 0; i < offset && i < utf8.size(); ++i)
        n += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    return n;
}

// The 1-based character of a text at a byte offset of its UTF-8 form (the parser,
// which works in place, reports such offsets).
qsizetype characterOf(const QString &text, size_t offset)
{
    // For a blank text the constructor parses a substitute, so an offset would not refer to this
    // text.
    if (text.trimmed().isEmpty())
        return 1;
    size_t bytes = 0;
    qsizetype n = 1;
    for (qsizetype i = 0; i < text.size() && bytes < offset; ++i, ++n) {
        // Relies on pairedSurrogates() having passed: the unit after a high surrogate is taken as
        // its low half unchecked.
        const char32_t c = text[i].isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text[i], text[i + 1])
                               : char32_t(text[i].unicode());
        if (c > 0xFFFF)
            ++i;
        // The length of the character in UTF-8. With "é<" and offset 2, é takes both bytes, the
        // loop stops and the answer is 2.
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return n;
}

// Whether every surrogate of the text is one of a pair: only those have a UTF-8 form.
bool pairedSurrogates(QStringView text)
{
    const char16_t *chars = text.utf16();
    const qsizetype n = text.size();
    // Most texts hold no surrogate at all: a loop the compiler turns into vector code
    // says so before the one that checks the pairs.
    char16_t any = 0;
    // The mask matches 0xD800 to 0xDFFF, high and low surrogates alike. The loop has no early
    // exit, which is what lets it be vectorized.
    for (qsizetype i = 0; i < n; ++i)
        any |= char16_t((chars[i] & 0xF800) == 0xD800);
    if (!any)
        return true;
    for (qsizetype i = 0; i < n; ++i) {
        if ((chars[i] & 0xF800) != 0xD800)
            continue;
        // Refuses a low surrogate that comes first, a high one at the end of the text, and a high
        // one not followed by a low one.
        if (chars[i] >= 0xDC00 || i + 1 == n || (chars[i + 1] & 0xFC00) != 0xDC00)
            return false;
        ++i;
    }
    return true;
}

// XML 1.0 carries tab, line feed, carriage return and U+0020 to U+10FFFF, without the
// surrogates and U+FFFE, U+FFFF.
bool xmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

[[noreturn]] void refuseCharacter(std::string_view utf8, size_t at, char32_t c)
{
    // At least four hexadecimal digits, as code points are usually written: 0x1 shows as U+0001.
    const QString code = QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    throw ServiceError(u"参数中有XML不允许的字符U+%1（第%2个字符）"_s.arg(code).arg(characterAt(utf8, at)));
}

// What `&` starts at `at`: a known entity or a character reference XML allows.
void checkReference(std::string_view utf8, size_t at)
{
    // The longest reference worth reading is "&#x10FFFF;".
    const std::string_view ahead = utf8.substr(at + 1, 12);
    const size_t end = ahead.find(';');
    // Without a ';' in the 12 bytes looked at, the entity stays empty and the '&' is reported as
    // one that should have been escaped.
    const std::string_view entity = end == std::string_view::npos ? std::string_view() : ahead.substr(0, end);
    if (entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot" || entity == "apos")
        return;
    if (entity.size() >= 2 && entity[0] == '#') {
        const bool hex = entity[1] == 'x';
        const std::string_view digits = entity.substr(hex ? 2 : 1);
        quint32 c = 0;
        const auto [stop, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), c, hex ? 16 : 10);
        // The whole of the digits must be read, without overflow. "&#65;" gives 65 and passes,
        // "&#0;" is refused as U+0000, and "&#xZZ;" falls through to be reported as an undefined
        // entity.
        if (!digits.empty() && ec == std::errc() && stop == digits.data() + digits.size()) {
            if (!xmlCharacter(c))
                refuseCharacter(utf8, at, c);
            return;
        }
    }
    // An entity a document type declaration defines: the declaration is what is refused.
    if (utf8.find("<!DOCTYPE") != std::string_view::npos)
        throw ServiceError(u"参数中不能有文档类型声明"_s);
    if (entity.empty())
        throw ServiceError(u"参数中的“&”应写作“&amp;”（第%1个字符）"_s.arg(characterAt(utf8, at)));
    throw ServiceError(
        u"参数中有未定义的实体“&%1;”（第%2个字符）"_s.arg(ServiceError::excerpt(entity)).arg(characterAt(utf8, at)));
}

// Refuses what the parser would let through altered: characters XML cannot carry, raw
// or as references (a NUL would cut the value short), entities nobody defined (they
// would stay as literal text) and a document type declaration (it defines them).
void checkCharacters(std::string_view utf8)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const size_t n = utf8.size();
    // Judges the byte at one index. It looks ahead from there, so a reference or a three-byte
    // character may run past the eight-byte word it starts in.
    auto checkByte = [&](size_t i) {
        const unsigned char c = bytes[i];
        if (c == '&') {
            checkReference(utf8, i);
        } else if (c == 0xEF) {
            // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
            if (i + 2 < n && bytes[i + 1] == 0xBF && (bytes[i + 2] & 0xFE) == 0xBE)
                refuseCharacter(utf8, i, bytes[i + 2] == 0xBE ? 0xFFFE : 0xFFFF);
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            refuseCharacter(utf8, i, c);
        }
    };
    // Eight bytes at a time: a word with no control character, '&' or 0xEF in it is
    // passed at once (import requests run to tens of megabytes).
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHighs = 0x8080808080808080ULL;
    // Sets the high bit of a byte below `limit`; the answer is zero exactly when no byte of the
    // word is. XOR with a repeated byte turns its matches into 0, so "below 1" finds them: '&'
    // becomes 0x00, 0x00 - 1 gives 0xFF, and the masks leave 0x80.
    const auto below = [](quint64 w, quint64 limit) { return (w - kOnes * limit) & ~w & kHighs; };
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        // memcpy reads the word without requiring alignment of the buffer.
        std::memcpy(&w, bytes + i, 8);
        if (!(below(w, 0x20) | below(w ^ (kOnes * '&'), 1) | below(w ^ (kOnes * 0xEF), 1)))
            continue;
        // The word test only says that something is there; the bytes are then judged one by one,
        // since a 0xEF or an allowed tab may be harmless.
        for (size_t k = i; k < i + 8; ++k)
            checkByte(k);
    }
    // The last 0 to 7 bytes, which fill no word.
    for (; i < n; ++i)
        checkByte(i);
}

} // namespace

ServiceParams::ServiceParams(const QString &text)
{
    // Must precede toUtf8(), which would replace a lone surrogate with another character instead
    // of failing.
    if (!pairedSurrogates(text))
        throw ServiceError(u"参数不是有效的UTF-8文本"_s);
    // A blank request counts as a Param without attributes, so readers with a fallback still work
    // and required attributes are reported as missing.
    m_text = text.trimmed().isEmpty() ? u"<Param/>"_s : text;
    m_buffer = m_text.toUtf8();
    // Must run before the parser, which decodes references in this same buffer and so would hide
    // what was written.
    checkCharacters(std::string_view(m_buffer.constData(), size_t(m_buffer.size())));
    // The extra flags keep declarations, document types, comments and processing instructions in
    // the tree, where the loop below can refuse them; by default pugixml skips them silently.
    // parse_fragment also lets text outside the root and a missing root through, to be refused
    // here with their own messages.
    constexpr unsigned kFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype
                                | pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;
    // The document's names and values point into m_buffer, so the buffer must stay unchanged for
    // as long as the document is read.
    const pugi::xml_parse_result parsed =
        m_document.load_buffer_inplace(m_buffer.data(), size_t(m_buffer.size()), kFlags, pugi::encoding_utf8);
    if (!parsed)
        throw ServiceError(u"参数不是有效的XML文本（第%1个字符附近有误）"_s.arg(characterOf(text, parsed.offset)));
    bool declarationAllowed = true;
    for (pugi::xml_node node = m_document.first_child(); node; node = node.next_sibling()) {
        switch (node.type()) {
        case pugi::node_declaration:
            if (!declarationAllowed)
                throw ServiceError(u"参数中的XML声明只能写在开头"_s);
            break;
        case pugi::node_element:
            if (m_root)
                throw ServiceError(u"参数只能有一个根元素Param"_s);
            m_root = node;
            break;
        case pugi::node_doctype: throw ServiceError(u"参数中不能有文档类型声明"_s);
        default: throw ServiceError(u"参数的根元素Param前后只能有空白"_s);
        }
        // Whatever the first node was, a declaration after it is refused, a second declaration
        // included.
        declarationAllowed = false;
    }
    if (!m_root)
        throw ServiceError(u"参数中没有根元素Param"_s);
    // The root's name is compared without regard to case, unlike attribute names: "PARAM" passes.
    if (qstricmp(m_root.name(), "param") != 0)
        throw ServiceError(u"参数的根元素应为Param，而不是“%1”"_s.arg(ServiceError::excerpt(m_root.name())));
    requireDistinctAttributes(m_root);
}

// pugixml accepts repeated attributes and a lookup by name finds the first, so a second value
// would be ignored silently. Each attribute is compared with those after it; names that differ in
// case count as different.
void ServiceParams::requireDistinctAttributes(pugi::xml_node element)
{
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute()) {
            if (std::strcmp(a.name(), b.name()) == 0)
                throw ServiceError(u"参数的元素“%1”中属性“%2”重复"_s.arg(ServiceError::excerpt(element.name()),
                                                                         ServiceError::excerpt(a.name())));
        }
    }
}

bool ServiceParams::has(const char *attribute) const
{
    return bool(m_root.attribute(attribute));
}

// Raises only when the attribute is absent; one present but empty is returned, and the caller's
// parser decides about it.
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

// The fallback stands in for an absent attribute only: an empty one gives an empty text, whereas
// the optional numbers treat blank as absent.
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
        throw ServiceError(u"参数“%1”的值“%2”不是整数"_s.arg(name(attribute), ServiceError::excerpt(value)));
    return *v;
}

// Absent and blank both give nullopt, but a value that is no integer still raises, through
// integer().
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
        throw ServiceError(u"参数“%1”的值“%2”不是数字"_s.arg(name(attribute), ServiceError::excerpt(value)));
    return *v;
}

// The fallback covers an absent or blank attribute; "abc" raises instead of quietly becoming the
// fallback.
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
        throw ServiceError(u"参数“%1”的值“%2”不是有效日期"_s.arg(name(attribute), ServiceError::excerpt(value)));
    return *v;
}

std::optional<qint64> ServiceParams::parseInteger(std::string_view text)
{
    text = trimmed(text);
    // std::from_chars takes a minus sign but no plus, so a leading plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the text: "12x" stops early and is refused, as is a value beyond the
    // range of qint64.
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
    // std::from_chars also reads "inf" and "nan", which isfinite() turns away. It ignores the
    // locale, so the decimal separator is a point: "1.5" passes, "1,5" does not.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDate> ServiceParams::parseDate(std::string_view text)
{
    text = trimmed(text);
    int y = 0, m = 0, d = 0;
    // The compact form: "20240305" splits into 2024, 03 and 05. Eight characters with a separator,
    // such as "2024-3-5", go to the other branch.
    if (text.size() == 8 && digits(text)) {
        y = decimal(text.substr(0, 4));
        m = decimal(text.substr(4, 2));
        d = decimal(text.substr(6, 2));
    } else {
        // y-m-d or y/m/d, then an optional time after a blank or 'T'.
        const size_t timeAt = text.find_first_of(" T");
        const std::string_view datePart = text.substr(0, timeAt);
        // One slash anywhere makes the slash the separator, so the mixed "2024-3/5" finds no
        // second one and is refused.
        const char sep = datePart.find('/') != std::string_view::npos ? '/' : '-';
        const size_t a = datePart.find(sep);
        const size_t b = a == std::string_view::npos ? a : datePart.find(sep, a + 1);
        if (b == std::string_view::npos)
            return std::nullopt;
        const std::string_view ys = datePart.substr(0, a), ms = datePart.substr(a + 1, b - a - 1),
                               ds = datePart.substr(b + 1);
        // The year needs exactly four digits; month and day take one or two, so "2024/3/5" passes
        // and "24-3-5" does not.
        if (ys.size() != 4 || !digits(ys) || ms.size() > 2 || !digits(ms) || ds.size() > 2 || !digits(ds))
            return std::nullopt;
        y = decimal(ys);
        m = decimal(ms);
        d = decimal(ds);
        // The time must be valid but is then dropped: "2024-3-5T8:30" gives the same date as
        // "2024-3-5", while "2024-3-5 25:00" is refused.
        if (timeAt != std::string_view::npos) {
            const std::string_view timePart = trimmed(text.substr(timeAt + 1));
            const QString t = QString::fromLatin1(timePart.data(), qsizetype(timePart.size()));
            if (!QTime::fromString(t, u"H:m:s"_s).isValid() && !QTime::fromString(t, u"H:m"_s).isValid()
                && !QTime::fromString(t, u"H:m:s.z"_s).isValid())
                return std::nullopt;
        }
    }
    // QDate knows the calendar, so well-formed but impossible dates such as 2024-02-30 end here.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}
