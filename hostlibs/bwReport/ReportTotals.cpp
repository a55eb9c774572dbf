/*
 * Keeps a row count and one exact decimal sum per summed column, and puts them into the words of a
 * totals line. The constructor fixes which columns are summed; rows are then added one by one, or
 * another object's totals are merged in. A sum that overflows becomes empty and stays empty
 * through later additions.
 */
#include "ReportTotals.h"

#include "DisplayFormat.h"

using namespace Qt::StringLiterals;

ReportTotals::ReportTotals(const QList<ReportColumn> &columns, bool magnitudes)
    : m_magnitudes(magnitudes)
{
    m_slot.fill(-1, columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        if (!columns[c].summed)
            continue;
        // For three columns of which the last two are summed, m_slot becomes -1, 0, 1.
        m_slot[c] = int(m_sums.size());
        m_sums.push_back({c, columns[c].numberFormat, Decimal()});
    }
}

void ReportTotals::add(const ReportCell *cells)
{
    ++m_rows;
    if (!cells)
        return;
    for (Sum &s : m_sums) {
        const ReportCell &cell = cells[s.column];
        // An empty sum is skipped, since later values could not make it right again.
        if (cell.kind != ReportCell::Kind::Number || !s.value)
            continue;
        Decimal value = cell.exact;
        if (value.isNegative()) {
            m_negative = true;
            if (m_magnitudes)
                value = *Decimal::fromParts(-value.mantissa(), value.exponent());
        }
        s.value = Decimal::sum(*s.value, value);
    }
}

void ReportTotals::add(const ReportTotals &other)
{
    m_rows += other.m_rows;
    m_negative = m_negative || other.m_negative;
    // Sums are paired by position, so both objects must be built from the same columns.
    for (std::size_t i = 0; i < m_sums.size() && i < other.m_sums.size(); ++i) {
        std::optional<Decimal> &mine = m_sums[i].value;
        const std::optional<Decimal> &theirs = other.m_sums[i].value;
        mine = mine && theirs ? Decimal::sum(*mine, *theirs) : std::nullopt;
    }
}

bool ReportTotals::isSummed(int column) const
{
    return m_slot.value(column, -1) >= 0;
}

std::optional<Decimal> ReportTotals::sum(int column) const
{
    const int slot = m_slot.value(column, -1);
    return slot < 0 ? std::nullopt : m_sums[std::size_t(slot)].value;
}

QString ReportTotals::text(int column) const
{
    const int slot = m_slot.value(column, -1);
    // Tells apart what sum() answers alike: not summed gives no text, overflowed gives the
    // overflow words.
    if (slot < 0)
        return QString();
    const Sum &s = m_sums[std::size_t(slot)];
    return s.value ? DisplayFormat::formatEveryDecimal(s.format, *s.value) : overflowText();
}

QString ReportTotals::label(Line line, qsizetype rows)
{
    switch (line) {
    case Line::Page: return u"本页小计（%1条）"_s.arg(rows);
    case Line::Running: return u"累计（%1条）"_s.arg(rows);
    case Line::Whole: break;
    }
    return u"合计（%1条）"_s.arg(rows);
}

QString ReportTotals::overflowText()
{
    return u"超出38位数字"_s;
}
