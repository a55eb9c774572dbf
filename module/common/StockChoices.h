#pragma once

#include <QStringList>

#include <optional>

// The securities a screen offers in its security boxes, loaded once (LoadStockList)
// and shared with the editors the screen opens. Each use first asks the database for
// its count of changes to the securities (Stock_Version), a one-row answer, and loads
// the list again only when that count moved since: a security added at another desk
// still appears, and a market of tens of thousands of securities is not read again
// for every entry.
class StockChoices
{
public:
    struct Lists
    {
        QStringList keys;   // internal numbers
        QStringList labels; // "code name(market)"
        QStringList names;  // the securities' own names
    };

    // The lists as the database holds them now.
    const Lists &current();

private:
    std::optional<qint64> databaseVersion() const;

    Lists m_lists;
    std::optional<qint64> m_version; // the count the lists were loaded at; none: load
};
