/*
 * Collects rows in one growing text, quoting cells where needed so that a tab or line break inside
 * a value is not read as a separator.
 */
#include "TabSeparatedRows.h"

using namespace Qt::StringLiterals;

QString TabSeparatedRows::cell(const QString &text)
{
    const bool quoted = text.contains(u'\t') || text.contains(u'\n') || text.contains(u'\r') || text.contains(u'"');
    if (!quoted)
        return text;
    QString doubled = text;
    // The quotes are doubled before the outer pair is added: a"b becomes "a""b".
    doubled.replace(u"\""_s, u"\"\""_s);
    return u'"' + doubled + u'"';
}

void TabSeparatedRows::addRow(const QStringList &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            m_text += u'\t';
        m_text += cell(cells[i]);
    }
    m_text += u'\n';
}
