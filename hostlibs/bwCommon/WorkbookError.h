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
    static WorkbookError tooManyContinued(const QString &file);
    // Rows and columns 0-based, as SheetCells counts them.
    static WorkbookError cellTwice(const QString &sheet, int row, int column);
    static WorkbookError cellOutsideRow(const QString &sheet, int row, int column, int rowOfRecord);

    // "A1" for row 0, column 0.
    static QString cellName(int row, int column);

private:
    QString m_message;
};
