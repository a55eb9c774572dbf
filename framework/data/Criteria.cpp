/*
 * Turns filter and sort strings into terms and keys that refer to a recordset's columns by index.
 * Both parsers walk a single position through the text, and the small readers move it past
 * whatever they accept. A filter is a chain of `name = value` parts joined by AND; each value is
 * first read by its written form and then converted to a probe that suits the column's type. Text
 * that does not fit the grammar raises a DataError quoting the input from the part where reading
 * stopped.
 */
#include "Criteria.h"

#include "DataError.h"
#include "ValueParser.h"

using namespace Qt::StringLiterals;

namespace Criteria {

namespace {

using Probe = RecordsetStore::Probe;
using ValueParser::Status;

void skipBlanks(QStringView s, qsizetype &i)
{
    while (i < s.size() && s[i].isSpace())
        ++i;
}

// A field name at `i`: in brackets, or a run of letters, digits and '_' (`plain`
// tells which characters a bare name may hold). Empty when there is none.
QStringView readName(QStringView s, qsizetype &i, bool (*plain)(QChar))
{
    // Brackets allow any character but ']' in a name. An unclosed bracket gives an empty name,
    // which both parsers refuse, just like `[]`. The result is a view into the caller's string,
    // not a copy.
    if (i < s.size() && s[i] == u'[') {
        const qsizetype end = s.indexOf(u']', i + 1);
        if (end < 0)
            return {};
        const QStringView name = s.mid(i + 1, end - i - 1);
        i = end + 1;
        return name;
    }
    const qsizetype start = i;
    while (i < s.size() && plain(s[i]))
        ++i;
    return s.mid(start, i - start);
}

// The form as written, which decides together with the column type whether a value is accepted: a
// Date value, for example, is refused by every column but DateTime and Variant.
enum class ValueForm { Number, Quoted, Date };

struct FilterValue
{
    ValueForm form = ValueForm::Number;
    QString text; // as written, without quotes or hashes
};

// A number, a quoted text or a #date# at `i`; false when there is none.
bool readValue(QStringView s, qsizetype &i, FilterValue &value)
{
    if (i < s.size() && s[i] == u'\'') {
        value.form = ValueForm::Quoted;
        for (++i; i < s.size(); ++i) {
            if (s[i] == u'\'') {
                // A doubled quote stands for one quote within the text: 'it''s' gives it's. A
                // single one ends the value, and a text that runs out before that is refused.
                if (i + 1 < s.size() && s[i + 1] == u'\'') {
                    value.text += u'\'';
                    ++i;
                    continue;
                }
                ++i;
                return true;
            }
            value.text += s[i];
        }
        return false;
    }
    if (i < s.size() && s[i] == u'#') {
        value.form = ValueForm::Date;
        const qsizetype end = s.indexOf(u'#', i + 1);
        if (end < 0)
            return false;
        value.text = s.mid(i + 1, end - i - 1).toString();
        i = end + 1;
        return true;
    }
    value.form = ValueForm::Number;
    const qsizetype start = i;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    // A sign is taken only right after an exponent letter, so 1e-5 is one number while 1-5 stops
    // after the 1 and the rest fails as a missing AND. Looking at s[i - 1] stays within the value,
    // because a leading sign has been consumed above.
    while (i < s.size()
           && (s[i].isDigit() || s[i] == u'.' || s[i] == u'e' || s[i] == u'E'
               || ((s[i] == u'-' || s[i] == u'+') && (s[i - 1] == u'e' || s[i - 1] == u'E'))))
        ++i;
    value.text = s.mid(start, i - start).toString();
    Decimal unused;
    // Only malformed numbers are refused here. One that is well formed but too large passes, and
    // probeFor decides what it means for the column.
    return ValueParser::parseDecimal(value.text, unused) != Status::Invalid;
}

[[noreturn]] void badValue(const FieldDef &field, const FilterValue &value, const QString &what)
{
    // The three texts go into one arg() call, so a %1 or %2 inside a field name or value is not
    // taken for a placeholder.
    throw DataError(u"过滤条件中字段“%1”的值“%2”不是%3"_s.arg(DataError::excerpt(field.name),
                                                              DataError::excerpt(value.text), what));
}

// The value in the column's own form. A value of the right form that the column
// cannot hold (1.5 in an integer column) finds nothing; one of the wrong form raises.
Probe probeFor(const FieldDef &field, const FilterValue &value)
{
    // Paths that return without setting `kind` are the ones for a value the column cannot hold.
    Probe probe;
    if (value.form == ValueForm::Date && field.type != FieldType::DateTime && field.type != FieldType::Variant) {
        throw DataError(u"过滤条件中字段“%1”不是日期字段，不能与日期“#%2#”比较"_s.arg(DataError::excerpt(field.name),
                                                                                      DataError::excerpt(value.text)));
    }
    switch (field.type) {
    case FieldType::Text:
        // Text is compared as written, quoted or not: 007 without quotes looks for the text 007,
        // not for 7.
        probe.kind = Probe::Kind::Text;
        probe.text = value.text;
        return probe;
    case FieldType::Variant:
        // A quoted value finds texts, a number numbers, a #date# dates.
        if (value.form == ValueForm::Quoted) {
            probe.kind = Probe::Kind::VariantText;
            probe.text = value.text;
        } else if (value.form == ValueForm::Date) {
            DateTime date;
            if (ValueParser::parseDateTime(value.text, date) != Status::Ok)
                badValue(field, value, u"日期"_s);
            probe.kind = Probe::Kind::VariantDate;
            probe.real = date.days();
        } else {
            // Unlike in a Double column, a number that cannot be converted does not raise here; it
            // simply finds nothing.
            const Status status = ValueParser::parseDouble(value.text, probe.real);
            probe.kind = status == Status::Ok ? Probe::Kind::VariantNumber : Probe::Kind::Nothing;
        }
        return probe;
    case FieldType::DateTime: {
        DateTime date;
        // A quoted date is as good as one between hashes, but a bare number is refused even though
        // dates are compared as a count of days.
        if (value.form == ValueForm::Number || ValueParser::parseDateTime(value.text, date) != Status::Ok)
            badValue(field, value, u"日期"_s);
        probe.kind = Probe::Kind::Real;
        probe.real = date.days();
        return probe;
    }
    case FieldType::Boolean: {
        bool flag = false;
        if (ValueParser::parseBoolean(value.text, flag) != Status::Ok)
            badValue(field, value, u"布尔值"_s);
        probe.kind = Probe::Kind::Integer;
        probe.integer = flag ? 1 : 0;
        return probe;
    }
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Currency:
    case FieldType::Numeric:
    case FieldType::Double: break;
    }

    // Doubles are parsed directly instead of going through Decimal, so that the probe is a double
    // like the one it is compared with.
    if (field.type == FieldType::Double) {
        const Status status = ValueParser::parseDouble(value.text, probe.real);
        if (status == Status::Invalid)
            badValue(field, value, u"数字"_s);
        if (status == Status::Ok)
            probe.kind = Probe::Kind::Real;
        return probe;
    }
    // The remaining types share the decimal parser. Quotes make no difference to them, so '12' and
    // 12 give the same probe.
    Decimal number;
    const Status status = ValueParser::parseDecimal(value.text, number);
    if (status == Status::Invalid)
        badValue(field, value, u"数字"_s);
    if (status != Status::Ok)
        return probe; // more digits than any column holds
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::BigInt:
        if (const std::optional<qint64> whole = number.toInt64()) {
            probe.kind = Probe::Kind::Integer;
            probe.integer = *whole;
        }
        break;
    case FieldType::Currency:
        // A Currency column keeps four decimals, so a number that needs a fifth, such as 0.00001,
        // cannot equal any of its values.
        if (number.exponent() >= -4) {
            if (const std::optional<qint64> units = number.toCurrencyUnits()) {
                probe.kind = Probe::Kind::Integer;
                probe.integer = *units;
            }
        }
        break;
    case FieldType::Numeric:
        probe.kind = Probe::Kind::Decimal;
        probe.decimal = number;
        break;
    default: break;
    }
    return probe;
}

bool isPlainFilterName(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Wider than the filter's rule: a bare sort name runs up to a blank or a comma, so 金额（元） works as
// it stands, whereas in a filter the parenthesis would end it and the name needs brackets.
bool isPlainSortName(QChar c)
{
    return !c.isSpace() && c != u',';
}

} // namespace

std::vector<FilterTerm> parseFilter(const QString &criteria, const Recordset &recordset)
{
    std::vector<FilterTerm> terms;
    const QStringView s(criteria);
    qsizetype start = 0; // where the part being read begins, for the message
    auto unsupported = [&] { throw DataError(u"不支持的过滤条件：%1"_s.arg(DataError::excerpt(s.mid(start)))); };
    qsizetype i = 0;
    for (;;) {
        skipBlanks(s, i);
        // Moved along with each part, so that the message starts at the part that failed rather
        // than at the beginning.
        start = i;
        const QStringView name = readName(s, i, isPlainFilterName);
        // This also refuses empty criteria, so a caller without a filter must not call this
        // function; parseSort, in contrast, answers an empty string with no keys.
        if (name.isEmpty())
            unsupported();
        skipBlanks(s, i);
        if (i >= s.size() || s[i] != u'=')
            unsupported();
        ++i;
        skipBlanks(s, i);
        FilterValue value;
        if (!readValue(s, i, value))
            unsupported();
        // The column is looked up once the value has been read, so a syntax error in this part is
        // reported ahead of an unknown field.
        const int column = recordset.requireField(name);
        terms.push_back({column, probeFor(recordset.field(column), value)});

        skipBlanks(s, i);
        if (i >= s.size())
            break;
        start = i;
        // The word needs a blank after it: `a=1 android=2`, `a=1 and[b]=2` and a trailing `and`
        // are all refused.
        if (s.mid(i, 3).compare(u"and"_s, Qt::CaseInsensitive) != 0 || i + 3 >= s.size() || !s[i + 3].isSpace())
            unsupported();
        i += 3;
    }
    return terms;
}

std::vector<SortKey> parseSort(const QString &sort, const Recordset &recordset)
{
    std::vector<SortKey> keys;
    const QStringView s(sort);
    qsizetype start = 0;
    auto invalid = [&] { throw DataError(u"排序条件无效：%1"_s.arg(DataError::excerpt(s.mid(start)))); };
    qsizetype i = 0;
    for (;;) {
        skipBlanks(s, i);
        // Stray commas are skipped, so `,a,,b` gives the two keys a and b.
        if (i < s.size() && s[i] == u',') { // an empty part
            ++i;
            continue;
        }
        if (i >= s.size())
            break;
        start = i;
        const QStringView name = readName(s, i, isPlainSortName);
        if (name.isEmpty())
            invalid();
        SortKey key{recordset.requireField(name), false};
        skipBlanks(s, i);
        const qsizetype wordStart = i;
        // The direction is whatever stands before the next blank or comma. Without one the key
        // stays ascending, and `[a]DESC` works because the bracket already ends the name.
        while (i < s.size() && !s[i].isSpace() && s[i] != u',')
            ++i;
        const QStringView word = s.mid(wordStart, i - wordStart);
        if (word.compare(u"DESC"_s, Qt::CaseInsensitive) == 0)
            key.descending = true;
        else if (!word.isEmpty() && word.compare(u"ASC"_s, Qt::CaseInsensitive) != 0)
            invalid();
        skipBlanks(s, i);
        // Only a comma or the end may follow, so `a DESC b` is refused instead of being read as
        // two keys.
        if (i < s.size() && s[i] != u',')
            invalid();
        keys.push_back(key);
    }
    return keys;
}

} // namespace Criteria
