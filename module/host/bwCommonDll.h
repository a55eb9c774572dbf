#pragma once

#include "Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

// The functions of the common-dialog library "bwCommon.dll" as the module looks them
// up by name; the module never links the library.
namespace bwCommonDll {

// Fills the lists (either may be null) with the codes and labels of dictionary `name`;
// answers the number of entries.
using FillDictionaryToItems = int(const QString &name, QStringList *keys, QStringList *labels);
// The database's date and time as the framework's day count.
using GetDatabaseDate = double();
// Lets the user pick a party; 1 or more and <party dsbh= dsmc=/> in `result` when chosen.
using SelectCounterpartyForm = int(int reserved, const QString &params, QVariant &result, QString &errorText);
// Reads a workbook range into `recordset`; 1 on success, 2 when the sheet also holds
// values below the range (read all the same, `errorText` names the first such row),
// else 0 with `errorText`.
using ReadExcelFile = quint8(const QString &query, const QString &fileName, bool firstRowNames, RecordsetPtr &recordset,
                             QString &errorText);

} // namespace bwCommonDll
