#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A part of a package: `prefix`, then `unit` `count` times, then `suffix`.
struct PackagePart
{
    QString name;
    QByteArray prefix;
    QByteArray unit;
    qint64 count = 0;
    QByteArray suffix;
};

// Writes .xlsx packages by hand, each part deflated, for the tests that need parts no
// spreadsheet program writes: hand-made XML, and parts of one unit repeated that
// inflate to gigabytes from a few megabytes without ever being held in memory.
class PackageWriter
{
public:
    using Part = PackagePart;

    static Part part(const QString &name, const QByteArray &content) { return {name, content, {}, 0, {}}; }

    // Writes the parts as a zip file; false when the file cannot be written.
    static bool write(const QString &path, const QList<Part> &parts);

    // The parts around one worksheet "Sheet1": content types, the package's and the
    // workbook's relationships, the workbook, and shared strings and styles when
    // given (not empty); the parts' names are set here. `strict` uses the namespaces and relationship types of Strict Open XML.
    static QList<Part> workbook(const Part &sheet, const Part &sharedStrings = {}, const QByteArray &styles = {},
                                bool strict = false);

    // <worksheet><sheetData>ROWS</sheetData></worksheet> in the namespace of its kind.
    static QByteArray sheet(const QByteArray &rows, bool strict = false);
    // <sst> around the items.
    static QByteArray sharedStrings(const QByteArray &items, bool strict = false);
    // Styles with one cell format per number format code, in order: style index i has
    // the code codes[i] (an empty code is General).
    static QByteArray styles(const QList<QByteArray> &codes, bool strict = false);
};
