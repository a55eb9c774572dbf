#pragma once

#include "ReportContent.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The totals an accountant checks a list by: how many rows, and the exact sums of the
// summed columns (amounts) of those rows. Every output shows them the same way.
class ReportTotals
{
public:
    enum class Line { Page, Running, Whole };

    // `magnitudes`: adds the values without their signs (an upper bound of the width of
    // any total of the same rows).
    explicit ReportTotals(const QList<ReportColumn> &columns, bool magnitudes = false);

    void add(const ReportCell *cells); // one row, a cell per column; null: counted only
    void add(const ReportTotals &other);

    qsizetype rows() const { return m_rows; }
    bool isSummed(int column) const;
    // The sum of the column; empty when it is not summed or left the 38 digits.
    std::optional<Decimal> sum(int column) const;
    bool anyNegative() const { return m_negative; }
    // What the total of the column shows: its display format on every digit of the sum,
    // no decimal rounded away; empty for a column that is not summed.
    QString text(int column) const;

    // "合计（N条）", "本页小计（N条）", "累计（N条）".
    static QString label(Line line, qsizetype rows);
    // The text that names a sum past 38 digits.
    static QString overflowText();

private:
    struct Sum
    {
        int column;
        QString format;
        std::optional<Decimal> value;
    };

    std::vector<Sum> m_sums;
    QList<int> m_slot; // column: its index in m_sums, -1 when not summed
    qsizetype m_rows = 0;
    bool m_magnitudes;
    bool m_negative = false;
};
