#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Fields of the list query's answer, one row per entry.
struct ListRow
{
    int id;
    QDate date;
    QString code;
    QString name;
    int market;
    int role;
    int type;
    int channel;
    int settlement;
    double amount;
    double fee;
    double quantity;
    QString counterparty;
    QString account;
    QString memo;
};

// The rowset XML text of `rows` as the list query answers it (book 1001).
QString listAnswer(const QList<ListRow> &rows);
