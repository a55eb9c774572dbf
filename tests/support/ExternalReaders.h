#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// Programs that are not ours, read what the report library wrote: Python's openpyxl and
// xlrd, LibreOffice, poppler's pdftotext. Each answers, when it cannot run, the reason a
// test gives for skipping.

struct SheetCell
{
    int row = -1;
    int col = -1;
    QString type; // text, number, date, boolean
    QVariant value;
    QString format;
    bool bold = false;
    QString fill; // .xlsx: a solid fill's ARGB colour ("FFFFC7CE"); empty for none
};

struct ReadSheet
{
    QString sheet;
    int sheets = 0;
    int rows = 0; // .xls only
    QList<SheetCell> cells;
    QMap<int, double> widths; // in characters
    int frozenRows = 0;       // rows that stay in view above the panes
    int frozenColumns = 0;

    // The cell at row, column; null when it holds nothing.
    const SheetCell *at(int row, int col) const;
};

// Reads the first sheet with openpyxl (.xlsx) or xlrd (.xls), or only its last row.
// Empty answer: read into `sheet`; otherwise why it could not be read (a missing reader
// says so).
QString ReadWithPython(const QString &file, ReadSheet &sheet, bool lastRowOnly = false);
// Whether the Python readers are there: empty, or what is missing.
QString PythonReadersMissing();

// Converts each file to CSV with LibreOffice (UTF-8, as the cells show) and answers the
// lines of each, in the order of `files`. Empty answer: converted.
QString ConvertWithLibreOffice(const QStringList &files, QList<QStringList> &csvLines);

// Reads tab-separated text as LibreOffice Calc pastes it (its text import: tabs between
// cells, double quotes, UTF-8) and answers each row's cells as Calc shows them. Empty
// answer: read.
QString PasteWithLibreOffice(const QString &tabSeparatedText, QList<QStringList> &rows);

// The sheet as LibreOffice prints it (its cells as their columns' widths show them: "###"
// where a number does not fit), read back by pdftotext. Empty answer: printed.
QString PrintWithLibreOffice(const QString &file, QString &text);

// The text of the PDF's pages `first` to `last` (1-based; 0: to the end) by pdftotext,
// laid out as on the page (a table row on one line).
QString PdfText(const QString &file, QString &text, int first = 1, int last = 0);
// The text of the PDF in the order it was drawn (pdftotext -raw): the lines of a
// wrapped cell come one after the other.
QString PdfDrawnText(const QString &file, QString &text);
// A font of a PDF as pdffonts lists it.
struct PdfFontRow
{
    QString name;   // with the tag of a subset ("ABCDEF+")
    QString family; // the name without that tag
    QString type;
    bool embedded = false;
    bool subset = false;
    bool unicode = false; // a map of its codes to characters
};

// The fonts of the PDF, by pdffonts.
QString PdfFonts(const QString &file, QList<PdfFontRow> &fonts);
// Page `page` (1-based) as pdftoppm renders it at `dpi`, in grey.
QString PdfPageImage(const QString &file, int page, int dpi, QImage &image);
// The number of pages by pdfinfo.
QString PdfPageCount(const QString &file, int &pages);

// One CSV line split into its fields.
QStringList CsvFields(const QString &line);
// A CSV text split into its records and their fields; a quoted field may hold line
// breaks, separators and doubled quotes. Tab-separated text with '\t'.
QList<QStringList> CsvRecords(const QString &text, QChar separator = u',');
