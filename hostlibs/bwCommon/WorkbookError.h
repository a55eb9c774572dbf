#pragma once

#include <QString>

#include <stdexcept>

// Why a workbook could not be read, in words the user can act on. Every reader
// raises only this; the entry function turns it into its error text.
class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString &message);

    QString message() const { return m_message; }

    static WorkbookError cannotOpen(const QString &file);
    static WorkbookError notWorkbook(const QString &file);
    static WorkbookError damaged(const QString &file);
    static WorkbookError encrypted(const QString &file);
    static WorkbookError oldFormat(const QString &file);
    static WorkbookError noWorksheet(const QString &file);
    static WorkbookError sheetNotFound(const QString &sheet);
    static WorkbookError badQuery(const QString &query);
    static WorkbookError rangeOutsideSheet(const QString &range);
    static WorkbookError tooLarge();
    static WorkbookError documentType(const QString &file);
    static WorkbookError nestedTooDeep(const QString &file);
    static WorkbookError inflatesTooMuch(const QString &file);

private:
    QString m_message;
};
