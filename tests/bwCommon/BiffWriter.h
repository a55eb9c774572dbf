#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes .xls workbooks record by record, for tests that need records no spreadsheet
// program writes on request: short ones, old ones, embedded substreams, hostile ones.
namespace BiffWriter {

QByteArray record(quint16 type, const QByteArray &data);
// A record longer than one record may be: the first `chunk` bytes, the rest in
// CONTINUE records of `chunk` bytes each.
QByteArray continuedRecord(quint16 type, const QByteArray &data, qsizetype chunk = 8224);

QByteArray bof(quint16 kind); // 0x0005 globals, 0x0010 worksheet, 0x0020 chart
QByteArray eof();
QByteArray number(int row, int column, int xf, double value);
QByteArray labelSst(int row, int column, int xf, quint32 index);
// An 8-bit text when every character fits, else a 16-bit one.
QByteArray label(int row, int column, int xf, const QString &text);
// A FORMULA record (0x0006, or the old 0x0406) with a number as its value.
QByteArray formula(quint16 type, int row, int column, int xf, double value);
QByteArray sst(const QStringList &strings);
QByteArray format(int id, const QString &code);
QByteArray xf(int formatId);
// Sixteen cell formats with General and then one of each given format id.
QByteArray cellFormats(const QList<int> &formatIds);

// The string as the records hold it: count, option byte, characters.
QByteArray unicodeString(const QString &text, bool shortCount = false);

struct Sheet
{
    QString name;
    QByteArray records; // between the sheet's BOF and EOF
};

// The globals (their records, then a BOUNDSHEET per sheet), then each sheet.
QByteArray workbookStream(const QByteArray &globals, const QList<Sheet> &sheets);

// A compound file holding the streams; false when it cannot be written.
bool writeCompoundFile(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &streams);

// The stream as a workbook file, its stream named "Workbook" unless told otherwise.
bool writeWorkbook(const QString &path, const QByteArray &stream, const QByteArray &streamName = "Workbook");

} // namespace BiffWriter
