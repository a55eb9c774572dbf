/*
 * Turns the text of a value into a typed one, reporting Invalid for text of the wrong form and
 * OutOfRange for a well-formed number its target cannot hold. parseInt64, parseInt32,
 * parseCurrency, parseDecimal and parseDateTime first try a cheap path for the usual forms; when
 * that path declines, a general scan decides the status. For the general number path that is
 * scanNumber for the grammar, then toDecimal for the value. The UTF-16 overloads narrow their text
 * through Ascii and call the 8-bit ones. No state is kept between calls, and a public function
 * writes its output argument only when it returns Ok.
 */
#include "ValueParser.h"

#include <QByteArray>
#include <QDate>

#include <charconv>
#include <cmath>
#include <limits>

namespace ValueParser {

namespace {

// These are the four white space characters of XML. Unlike isspace, the test ignores the locale
// and is defined for negative char values, as bytes of UTF-8 text can be.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmedSlowly(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Values seldom have blanks around them: that case costs two tests.
inline std::string_view withoutBlanks(std::string_view text)
{
    if (!text.empty() && !isBlank(text.front()) && !isBlank(text.back()))
        return text;
    return trimmedSlowly(text);
}

// Declared ahead because parseInt64 calls it before its definition in the later unnamed namespace.
Status int64Text(std::string_view text, qint64 &value);

// A number as written: sign, digits before and after the point, exponent.
struct NumberText
{
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
    qint64 exponent = 0; // clamped far beyond any range, so it cannot overflow
};

// Accepts an optional sign, digits with an optional point and an optional exponent, and nothing
// after them. One side of the point may be empty, so "5." and ".5" pass while "." and "-" fail.
// The views in n point into s, so they last only as long as the caller's text. After a false
// return n may be partly filled.
bool scanNumber(std::string_view s, NumberText &n)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        n.negative = s[i++] == '-';
    size_t start = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    n.whole = s.substr(start, i - start);
    if (i < s.size() && s[i] == '.') {
        start = ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        n.fraction = s.substr(start, i - start);
    }
    if (n.whole.empty() && n.fraction.empty())
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            negative = s[i++] == '-';
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused, not read
        // as 1.
        if (i == s.size() || !isDigit(s[i]))
            return false;
        // The clamp is applied at each digit, so the product stays near 10^10 at most however long
        // the exponent is. The loop still consumes the remaining digits, which the final
        // end-of-text test relies on.
        for (; i < s.size() && isDigit(s[i]); ++i)
            n.exponent = std::min<qint64>(n.exponent * 10 + (s[i] - '0'), 1000000000);
        if (negative)
            n.exponent = -n.exponent;
    }
    return i == s.size();
}

// Strips zeros at both ends and moves them into the exponent, so only significant digits count
// against the limit. "1200.50" has the run 120050; without the last zero the mantissa is 12005 and
// the exponent 0 - 2 + 1 = -1, giving 1200.5.
Status toDecimal(const NumberText &n, Decimal &out)
{
    // The digits as one run: the whole part, then the fraction.
    const size_t wholeCount = n.whole.size();
    const size_t count = wholeCount + n.fraction.size();
    auto digit = [&](size_t k) { return k < wholeCount ? n.whole[k] : n.fraction[k - wholeCount]; };
    size_t first = 0;
    while (first < count && digit(first) == '0')
        ++first;
    // Zero returns before the exponent is looked at, so "0e999999" is Ok, and the sign of "-0" is
    // dropped. It also guarantees a nonzero digit for the backward loop below, which has no bound
    // of its own.
    if (first == count) {
        out = Decimal();
        return Status::Ok;
    }
    size_t last = count - 1;
    while (digit(last) == '0')
        --last;
    // The count is tested before the mantissa is built, which bounds the accumulation in the loop
    // below.
    if (last - first + 1 > size_t(Decimal::kMaxDigits))
        return Status::OutOfRange;
    DecimalMantissa mantissa = 0;
    for (size_t k = first; k <= last; ++k)
        mantissa = mantissa * 10 + (digit(k) - '0');
    // Each fraction digit lowers the exponent by one and each stripped trailing zero raises it by
    // one. "1200" keeps the mantissa 12, with two zeros stripped, and gets exponent 2.
    const qint64 exponent = n.exponent - qint64(n.fraction.size()) + qint64(count - 1 - last);
    if (exponent < Decimal::kMinExponent || exponent > Decimal::kMaxExponent)
        return Status::OutOfRange;
    const std::optional<Decimal> value = Decimal::fromParts(n.negative ? -mantissa : mantissa, int(exponent));
    if (!value)
        return Status::OutOfRange;
    out = *value;
    return Status::Ok;
}

Status parseNumber(std::string_view text, Decimal &out)
{
    NumberText n;
    if (!scanNumber(withoutBlanks(text), n))
        return Status::Invalid;
    return toDecimal(n, out);
}

// An optional sign and at most 18 digits: the common case, done without a Decimal.
bool shortInteger(std::string_view s, qint64 &value)
{
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        ++i;
    // Eighteen digits stay below 10^18, so the sum cannot overflow qint64. Leading zeros count
    // too. False only means that this path does not apply: a longer number may still fit, and
    // "1.0" or "1e3" may still be whole.
    if (i == s.size() || s.size() - i > 18)
        return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i]))
            return false;
        v = v * 10 + (s[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

// A whole number in any written form; a fraction is Invalid, too large OutOfRange.
Status wholeNumber(std::string_view text, Decimal &out)
{
    const Status status = parseNumber(text, out);
    // This works because toDecimal has stripped the trailing zeros: "1.0" arrives as 1 with
    // exponent 0 and passes, "1.5" as 15 with exponent -1 and fails. By then out has been written,
    // so callers pass a local Decimal and not their own output.
    if (status == Status::Ok && out.exponent() < 0)
        return Status::Invalid;
    return status;
}

// Reads exactly count digits and leaves p behind them. On failure p stands at the offending place
// and value holds a partial number, so callers must give up at once.
bool parseDigits(const char *&p, const char *end, int count, int &value)
{
    value = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (p == end || !isDigit(*p))
            return false;
        value = value * 10 + (*p - '0');
    }
    return true;
}

// Only a is folded, and only its ASCII letters, so b must be given in lower case: "TRUE" matches
// "true", but nothing matches "True".
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// UTF-16 text as 8-bit text for the parsers; false when it holds anything but ASCII,
// which no value of these types contains.
class Ascii
{
public:
    // Text of up to 128 units stays in the member buffer; only longer text uses the string. A unit
    // of 0x80 or more stops the copy and leaves the view empty, so ok() must be asked first, or
    // refused text would look like empty text.
    explicit Ascii(QStringView text)
    {
        char *out = m_small;
        if (text.size() > qsizetype(sizeof m_small)) {
            m_large.resize(size_t(text.size()));
            out = m_large.data();
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80) {
                m_ok = false;
                return;
            }
            out[i] = char(c);
        }
        m_view = std::string_view(out, size_t(text.size()));
    }

    bool ok() const { return m_ok; }
    // The view points into this object's own buffer, so it must not outlive the object, and a
    // copied object would still view the buffer of the one it was copied from.
    std::string_view view() const { return m_view; }

private:
    char m_small[128];
    std::string m_large;
    std::string_view m_view;
    bool m_ok = true;
};

// The type of the parse parameter selects the std::string_view overload when a caller passes an
// overloaded name such as parseInt32. Without it the QStringView overloads below could not name
// their 8-bit counterparts so simply.
template <typename T>
Status parseUtf16(QStringView text, T &value, Status (*parse)(std::string_view, T &))
{
    const Ascii ascii(text);
    return ascii.ok() ? parse(ascii.view(), value) : Status::Invalid;
}

} // namespace

std::string_view trimmed(std::string_view text)
{
    return withoutBlanks(text);
}

Status parseInt64(std::string_view text, qint64 &value)
{
    return int64Text(text, value);
}

namespace {

Status int64Text(std::string_view text, qint64 &value)
{
    text = withoutBlanks(text);
    if (shortInteger(text, value))
        return Status::Ok;
    Decimal d;
    const Status status = wholeNumber(text, d);
    if (status != Status::Ok)
        return status;
    const std::optional<qint64> v = d.toInt64();
    if (!v)
        return Status::OutOfRange;
    value = *v;
    return Status::Ok;
}

} // namespace

// Parses at 64 bits and then narrows, so "3000000000" is OutOfRange and not Invalid.
Status parseInt32(std::string_view text, qint32 &value)
{
    qint64 wide = 0;
    const Status status = int64Text(text, wide);
    if (status != Status::Ok)
        return status;
    if (wide < std::numeric_limits<qint32>::min() || wide > std::numeric_limits<qint32>::max())
        return Status::OutOfRange;
    value = qint32(wide);
    return Status::Ok;
}

// Has no short path: each value goes through Decimal, which also covers the upper half of the
// quint64 range that qint64 cannot hold.
Status parseUInt64(std::string_view text, quint64 &value)
{
    Decimal d;
    const Status status = wholeNumber(text, d);
    if (status != Status::Ok)
        return status;
    const std::optional<quint64> v = d.toUInt64();
    if (!v)
        return Status::OutOfRange;
    value = *v;
    return Status::Ok;
}

// The result counts ten-thousandths: "12.5" gives whole 12 and fraction 5, padded to 5000, so 12 *
// 10000 + 5000 = 125000 units.
Status parseCurrency(std::string_view text, qint64 &units)
{
    text = withoutBlanks(text);
    // Plain decimals of up to 14 whole digits and 4 decimals: no Decimal needed.
    {
        size_t i = 0;
        const bool negative = !text.empty() && text[0] == '-';
        if (!text.empty() && (text[0] == '-' || text[0] == '+'))
            ++i;
        qint64 whole = 0;
        size_t wholeDigits = 0;
        // The limit of 14 whole digits keeps whole * 10000 + fraction below 10^18. A fifteenth
        // whole digit or a fifth decimal stops its loop short of the end of the text, which sends
        // the value to the Decimal path below.
        for (; i < text.size() && isDigit(text[i]) && wholeDigits < 14; ++i, ++wholeDigits)
            whole = whole * 10 + (text[i] - '0');
        qint64 fraction = 0;
        size_t fractionDigits = 0;
        bool point = false;
        if (i < text.size() && text[i] == '.') {
            point = true;
            for (++i; i < text.size() && isDigit(text[i]) && fractionDigits < 4; ++i, ++fractionDigits)
                fraction = fraction * 10 + (text[i] - '0');
        }
        if (i == text.size() && (wholeDigits > 0 || (point && fractionDigits > 0))) {
            // Scales the decimals to four places; without it "1.5" and "1.0005" would give the
            // same fraction.
            for (size_t k = fractionDigits; k < 4; ++k)
                fraction *= 10;
            const qint64 v = whole * 10000 + fraction;
            units = negative ? -v : v;
            return Status::Ok;
        }
    }
    Decimal d;
    const Status status = parseNumber(text, d);
    if (status != Status::Ok)
        return status;
    const std::optional<qint64> v = d.toCurrencyUnits();
    if (!v)
        return Status::OutOfRange;
    units = *v;
    return Status::Ok;
}

Status parseDecimal(std::string_view text, Decimal &value)
{
    // Plain decimals of up to 18 digits, the common case, without the general scan.
    text = withoutBlanks(text);
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++i;
    qint64 mantissa = 0;
    int digits = 0;
    int fraction = -1; // digits after the point; -1 before it
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            // Leading zeros count among the 18 digits as well. Breaking here leaves i short of the
            // end, so the general scan starts again from the whole text.
            if (digits == 18)
                break; // more than the fast path holds
            mantissa = mantissa * 10 + (c - '0');
            ++digits;
            if (fraction >= 0)
                ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (i == text.size() && digits > 0) {
        // "-12.50" becomes mantissa -1250 with exponent -2. The result is used unchecked, so
        // fromParts must accept a mantissa below 10^18 in magnitude with an exponent from -18 to
        // 0.
        value = *Decimal::fromParts(negative ? -mantissa : mantissa, fraction > 0 ? -fraction : 0);
        return Status::Ok;
    }
    return parseNumber(text, value);
}

Status parseDouble(std::string_view text, double &value)
{
    text = withoutBlanks(text);
    NumberText n;
    // The scan serves only as a grammar check, since std::from_chars would also take "inf" and
    // "nan". Its success also proves that the text is not empty, which front() below needs.
    if (!scanNumber(text, n))
        return Status::Invalid;
    // std::from_chars takes a leading minus but no plus, so a plus has to go first.
    if (text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error == std::errc::result_out_of_range)
        return Status::OutOfRange;
    if (error != std::errc() || end != text.data() + text.size())
        return Status::Invalid;
    if (!std::isfinite(v))
        return Status::OutOfRange;
    value = v;
    return Status::Ok;
}

namespace {

// Two digits at `at`; -1 when they are not digits.
int twoDigits(std::string_view s, size_t at)
{
    // A character below '0' wraps to a large unsigned number, so one comparison checks both ends
    // of the range. The caller must make sure that at + 1 is inside the text; usualDateTime does
    // so by its length test.
    const unsigned high = unsigned(s[at] - '0');
    const unsigned low = unsigned(s[at + 1] - '0');
    return high <= 9 && low <= 9 ? int(high * 10 + low) : -1;
}

// "yyyy-mm-dd" and "yyyy-mm-ddThh:mm:ss", the forms rowsets nearly always carry.
bool usualDateTime(std::string_view s, DateTime &value)
{
    // The length test comes first because the fixed positions below are read without further
    // bounds checks. False means only that this is not a usual form; parseDateTime then judges the
    // text.
    if ((s.size() != 10 && s.size() != 19) || s[4] != '-' || s[7] != '-')
        return false;
    const int century = twoDigits(s, 0);
    const int yearOfCentury = twoDigits(s, 2);
    const int year = century * 100 + yearOfCentury;
    const int month = twoDigits(s, 5);
    const int day = twoDigits(s, 8);
    // A half that is not digits makes year meaningless, but the tests on the halves come first, so
    // isValidDate is not called with it.
    if (century < 0 || yearOfCentury < 0 || month < 0 || day < 0 || !DateTime::isValidDate(year, month, day))
        return false;
    if (s.size() == 10) {
        value = DateTime::fromValidParts(year, month, day, 0, 0, 0, 0);
        return true;
    }
    if (s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return false;
    const int hour = twoDigits(s, 11);
    const int minute = twoDigits(s, 14);
    const int second = twoDigits(s, 17);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    value = DateTime::fromValidParts(year, month, day, hour, minute, second, 0);
    return true;
}

} // namespace

Status parseDateTime(std::string_view text, DateTime &value)
{
    text = withoutBlanks(text);
    if (usualDateTime(text, value))
        return Status::Ok;
    const char *p = text.data();
    const char *end = p + text.size();
    // A time without a date keeps this default day: "10:30" is 10:30 on 1899-12-30.
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    bool hasDate = false;
    bool separated = false; // a 'T' or blank after the date: a time must follow
    // Ten characters with a hyphen after the fourth mean a date. Other text can only pass as a
    // time alone.
    if (text.size() >= 10 && text[4] == '-') {
        if (!parseDigits(p, end, 4, year) || *p++ != '-' || !parseDigits(p, end, 2, month) || p == end || *p++ != '-'
            || !parseDigits(p, end, 2, day))
            return Status::Invalid;
        if (!DateTime::isValidDate(year, month, day))
            return Status::Invalid;
        hasDate = true;
        if (p != end && (*p == 'T' || *p == ' ')) {
            ++p;
            separated = true;
        } else if (p != end && *p != 'Z' && *p != '+' && *p != '-') {
            return Status::Invalid;
        }
    }
    // Looks only for a colon in third place; the digits are checked when they are read. Text with
    // neither a date nor this shape is Invalid.
    const bool hasTime = p + 2 < end && p[2] == ':';
    if (separated && !hasTime)
        return Status::Invalid;
    if (hasTime) {
        if (!parseDigits(p, end, 2, hour) || *p++ != ':' || !parseDigits(p, end, 2, minute))
            return Status::Invalid;
        if (p != end && *p == ':') {
            ++p;
            if (!parseDigits(p, end, 2, second))
                return Status::Invalid;
            if (p != end && *p == '.') {
                ++p;
                int digits = 0;
                // Digits after the third are consumed but dropped without rounding, and fewer than
                // three are padded below: ".5" gives 500 and ".1239" gives 123.
                for (; p != end && isDigit(*p); ++p, ++digits) {
                    if (digits < 3)
                        msec = msec * 10 + (*p - '0');
                }
                if (digits == 0)
                    return Status::Invalid;
                for (int i = digits; i < 3; ++i)
                    msec *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59) {
            // Hour 24 is allowed only as exact midnight at the end of a day; "24:00:01" is
            // Invalid.
            if (!(hour == 24 && minute == 0 && second == 0 && msec == 0))
                return Status::Invalid;
        }
    } else if (!hasDate) {
        return Status::Invalid;
    }
    if (p != end) {
        if (*p == 'Z') {
            // A zone is checked for form and range but does not shift the value: "10:00:00+02:00"
            // keeps hour 10.
            ++p;
        } else if (*p == '+' || *p == '-') {
            ++p;
            int zoneHour = 0, zoneMinute = 0;
            if (!parseDigits(p, end, 2, zoneHour) || p == end || *p++ != ':' || !parseDigits(p, end, 2, zoneMinute)
                || zoneHour > 23 || zoneMinute > 59)
                return Status::Invalid;
        }
        if (p != end)
            return Status::Invalid;
    }
    // Midnight at the end of a day is the start of the next, so "2024-12-31T24:00:00" becomes
    // 2025-01-01 00:00:00. QDate carries the change over month and year ends.
    if (hour == 24) {
        const QDate next = QDate(year, month, day).addDays(1);
        year = next.year();
        month = next.month();
        day = next.day();
        hour = 0;
    }
    value = DateTime::fromParts(year, month, day, hour, minute, second, msec);
    return Status::Ok;
}

// Besides the two words in any case, only "1", "-1" and "0" are accepted; other numbers and empty
// text are Invalid.
Status parseBoolean(std::string_view text, bool &value)
{
    text = withoutBlanks(text);
    if (equalsIgnoringCase(text, "true") || text == "1" || text == "-1") {
        value = true;
        return Status::Ok;
    }
    if (equalsIgnoringCase(text, "false") || text == "0") {
        value = false;
        return Status::Ok;
    }
    return Status::Invalid;
}

// Blanks may stand anywhere, even between the two digits of a byte, so the even count is tested
// after they are removed. The digits keep the letter case of the input, and empty text gives empty
// digits.
Status parseBinHex(std::string_view text, std::string &digits)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (isBlank(c))
            continue;
        if (hexValue(c) < 0)
            return Status::Invalid;
        out.push_back(c);
    }
    if (out.size() % 2 != 0)
        return Status::Invalid;
    digits = std::move(out);
    return Status::Ok;
}

Status parseBase64(std::string_view text, std::string &digits)
{
    QByteArray compact;
    compact.reserve(qsizetype(text.size()));
    for (const char c : text) {
        if (!isBlank(c))
            compact.append(c);
    }
    // The abort option makes a character outside the alphabet an error, where the default would
    // skip it. Blanks are therefore removed beforehand, or wrapped lines would be refused.
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Status::Invalid;
    // Binary is handed on as hexadecimal digits here too, as in parseBinHex, but in lower case:
    // "AQI=" holds the bytes 1 and 2 and gives "0102".
    const QByteArray hex = decoded.decoded.toHex();
    digits.assign(hex.constData(), size_t(hex.size()));
    return Status::Ok;
}

Status parseInt32(QStringView text, qint32 &value)
{
    return parseUtf16<qint32>(text, value, parseInt32);
}

Status parseInt64(QStringView text, qint64 &value)
{
    return parseUtf16<qint64>(text, value, parseInt64);
}

Status parseUInt64(QStringView text, quint64 &value)
{
    return parseUtf16<quint64>(text, value, parseUInt64);
}

Status parseCurrency(QStringView text, qint64 &units)
{
    return parseUtf16<qint64>(text, units, parseCurrency);
}

Status parseDecimal(QStringView text, Decimal &value)
{
    return parseUtf16<Decimal>(text, value, parseDecimal);
}

Status parseDouble(QStringView text, double &value)
{
    return parseUtf16<double>(text, value, parseDouble);
}

Status parseDateTime(QStringView text, DateTime &value)
{
    return parseUtf16<DateTime>(text, value, parseDateTime);
}

Status parseBoolean(QStringView text, bool &value)
{
    return parseUtf16<bool>(text, value, parseBoolean);
}

Status currencyFromDouble(double value, qint64 &units)
{
    // Below 10^11 the scaled product is within a small part of a unit of the scaled
    // shortest decimal, so rounding it gives that decimal's units; above, the shortest
    // decimal is rounded itself.
    if (std::fabs(value) < 1e11) {
        units = qint64(std::round(value * 10000.0));
        return Status::Ok;
    }
    const std::optional<Decimal> exact = Decimal::fromDouble(value);
    const std::optional<qint64> rounded = exact ? exact->toCurrencyUnits() : std::nullopt;
    if (!rounded)
        return Status::OutOfRange;
    units = *rounded;
    return Status::Ok;
}

} // namespace ValueParser
