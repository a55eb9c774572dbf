#pragma once

#include "DateTime.h"
#include "Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Lookups shared by the module's screens. The host functions behind them are found
// by name at every call; when the library or the function is missing each gives its
// neutral result without a message.

// Fills the given lists (either may be null) from the host dictionary `name`.
// `prefix`: a Boolean decides whether labels become key + "_" + label; anything
// else (Null) prefixes exactly the book dictionaries. With `addAll` and at least two
// entries, "0" / "<全部>" goes in front. Answers the number of dictionary entries.
int LoadDictionary(const QString &name, QStringList *keys, QStringList *labels, const QVariant &prefix, bool addAll);
int LoadDictionary(const QString &name, QStringList *keys, QStringList *labels);

// The database's date and time; the local clock without the host function.
DateTime GetServerDate();
// 00:00 of the database day moved by SysInfo/AccountDateStep days of the host's ini file.
DateTime GetAccountDate();

// Fills the given lists with the securities of Stock_List: keys their internal
// numbers, labels "code name(market)", names the securities' own names. Answers the
// number of securities.
int LoadStockList(const QString &kinds, const QString &markets, QStringList *keys, QStringList *labels,
                  QStringList *names = nullptr);

// Lets the user pick a party; on a choice sets number and name and answers true.
bool SelectCounterparty(QString &number, QString &name, const QString &kind, bool allowAdd, const QString &partyType);

// Reads a workbook through the host's reader; true when it read the query's range and
// the sheet holds nothing below it. When it does hold values below the range the
// answer is false, `errorText` names the first such row and `valuesBelowRange`, when
// given, is set.
bool LoadExcelFile(const QString &query, const QString &fileName, bool option, RecordsetPtr &recordset,
                   QString &errorText, bool *valuesBelowRange = nullptr);

// The host executable's path (overridable for tests; empty restores the running
// executable) and the ini file beside it: the same path with the extension ".ini".
QString HostExecutablePath();
void SetHostExecutablePath(const QString &path);
QString HostIniFileName();
