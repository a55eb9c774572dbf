#pragma once

#include "Recordset.h"
#include "UnderwriteImport.h"

#include <QList>
#include <QString>

// What the import's check writes for the user to work from; nothing is imported.

// The column a failure names as the lists show it, "J 金额"; empty when it names none.
QString ImportCheckColumnText(const UnderwriteImportFailure &failure);

// The rows that would stop the import as a workbook of three columns (行, 列, 说明)
// under a line that names the file checked. False with the reason.
bool WriteImportCheckList(const QString &fileName, const QString &checkedFile,
                          const QList<UnderwriteImportFailure> &failures, QString &errorText);

// The workbook as the import read it (its first sheet, every cell's value), with one
// more column "检查结果" after its last: each row's message, empty for good rows, and
// the cells of the bad rows filled. A column "检查结果" that the sheet already ends in
// (a report checked again) is written over. False with the reason.
bool WriteImportCheckReport(const QString &fileName, const Recordset &workbook,
                            const QList<UnderwriteImportFailure> &failures, QString &errorText);

// The fill of a bad row's cells (ARGB, as readers of the file show it).
inline constexpr char kImportCheckBadFill[] = "FFFFC7CE";
// The title of the column of messages.
inline constexpr char16_t kImportCheckColumnTitle[] = u"检查结果";
