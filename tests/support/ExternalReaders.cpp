/*
 * Runs outside programs (python3, soffice and poppler's tools) on files and turns what they print
 * or write into values a test can compare. A function that starts a program answers a reason,
 * empty on success, and hands its result over through a reference parameter. The processes go
 * through one blocking helper, `run`; conversions work in a temporary folder that is gone when the
 * call returns, so their results are read before that. The CSV splitter at the end needs no
 * program and also serves the paste path.
 */
#include "ExternalReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Debian's python3 carries Debian's packages; a python3 earlier on PATH may not.
QString python()
{
    if (QFileInfo(u"/usr/bin/python3"_s).isExecutable())
        return u"/usr/bin/python3"_s;
    // Empty when PATH has none either; PythonReadersMissing turns that into its reason.
    return QStandardPaths::findExecutable(u"python3"_s);
}

// What a process left behind. `code` stays -1 when it did not start, ran out of time or crashed,
// so `code != 0` covers these as well as a failure the program reports itself.
struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
    bool started = false;
};

// Blocks until the program ends or `timeoutMs` has passed. waitForFinished collects both output
// streams meanwhile, so a program that writes a lot does not stall on a full pipe.
Run run(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    Run r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return r;
    r.started = true;
    // A program that reads its standard input sees the end at once instead of waiting for the time
    // limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        // The second wait reaps the killed process before `p` is destroyed. Its output is dropped:
        // `out` and `err` stay empty after a timeout.
        p.kill();
        p.waitForFinished();
        return r;
    }
    // exitCode means something only after a normal exit, so a crash is mapped to -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Converts each file with LibreOffice to `suffix` by `filter`; the outputs in the
// order of `files`, in `dir`.
QString convertWithLibreOffice(const QStringList &files, const QString &filter, const QString &suffix,
                               const QTemporaryDir &dir, QStringList &outputs, const QString &inFilter = QString())
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        return u"LibreOffice (soffice) is not installed"_s;
    if (!dir.isValid())
        return u"no temporary folder"_s;
    // A profile inside `dir` keeps this run apart from a LibreOffice that is already open under
    // the user's own profile, which would otherwise take over the request. The folder's path
    // starts with a slash, which completes the file URL.
    QStringList args{u"--headless"_s,
                     u"--norestore"_s,
                     u"-env:UserInstallation=file://"_s + dir.filePath(u"profile"_s),
                     u"--convert-to"_s,
                     filter,
                     u"--outdir"_s,
                     dir.filePath(u"out"_s)};
    if (!inFilter.isEmpty())
        args.append(u"--infilter="_s + inFilter);
    // Two inputs of one base name would give one output: copy each under its own name.
    outputs.clear();
    // With a.xlsx and b/a.xlsx the copies are in0.xlsx and in1.xlsx, and with suffix csv the
    // results are out/in0.csv and out/in1.csv. The index ties an output to its input.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString copy = dir.filePath(u"in%1."_s.arg(i) + QFileInfo(files[i]).suffix());
        if (!QFile::copy(files[i], copy))
            return u"cannot copy "_s + files[i];
        args.append(copy);
        outputs.append(dir.filePath(u"out/in%1."_s.arg(i) + suffix));
    }
    // One start converts the whole list, hence a longer limit than the default.
    const Run r = run(soffice, args, 300000);
    if (!r.started)
        return u"LibreOffice did not start"_s;
    // The files decide about success, not the exit code. A run that was cut off also ends here,
    // with nothing after the colon of the message.
    for (const QString &output : std::as_const(outputs)) {
        if (!QFileInfo::exists(output))
            return u"LibreOffice wrote no %1 for a file: "_s.arg(suffix) + QString::fromUtf8(r.out + r.err);
    }
    return QString();
}

// Runs one of poppler's tools on the file; its output, or why it could not run.
QString poppler(const QString &tool, const QStringList &args, QString &output)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return u"%1 (poppler-utils) is not installed"_s.arg(tool);
    const Run r = run(program, args);
    // `output` is written on success only; a tool that could not start gives -1 and an empty error
    // text.
    if (r.code != 0)
        return u"%1 failed: "_s.arg(tool) + QString::fromUtf8(r.err);
    output = QString::fromUtf8(r.out);
    return QString();
}

} // namespace

// A linear search by the numbers the script gave. The pointer leads into `cells`, so it holds only
// while the sheet lives and its list is not changed.
const SheetCell *ReadSheet::at(int row, int col) const
{
    for (const SheetCell &cell : cells) {
        if (cell.row == row && cell.col == col)
            return &cell;
    }
    return nullptr;
}

// Imports both modules in one throwaway interpreter, so the lack of either makes it fail.
// ReadWithPython repeats this check, and so starts a second process, on each call.
QString PythonReadersMissing()
{
    const QString program = python();
    if (program.isEmpty())
        return u"python3 is not installed"_s;
    const Run r = run(program, {u"-c"_s, u"import openpyxl, xlrd"_s});
    if (r.code != 0)
        return u"python3-openpyxl or python3-xlrd is not installed"_s;
    return QString();
}

QString ReadWithPython(const QString &file, ReadSheet &sheet, bool lastRowOnly)
{
    if (const QString missing = PythonReadersMissing(); !missing.isEmpty())
        return missing;
    // The script's path is a string literal given by the build, as QStringLiteral needs one.
    QStringList args{QStringLiteral(BW_READ_WORKBOOK_SCRIPT), file};
    if (lastRowOnly)
        args.append(u"--last-row"_s);
    const Run r = run(python(), args);
    if (r.code != 0)
        return u"the reader failed on %1: %2"_s.arg(file, QString::fromUtf8(r.err));
    QJsonParseError error;
    // Taking the object before looking at the error does no harm: a document that failed to parse
    // gives an empty object.
    const QJsonObject data = QJsonDocument::fromJson(r.out, &error).object();
    if (error.error != QJsonParseError::NoError)
        return u"the reader's answer is not JSON: "_s + error.errorString();
    // Starts from an empty sheet, so that cells and widths of an earlier read do not mix with the
    // new ones.
    sheet = ReadSheet();
    sheet.sheet = data[u"sheet"].toString();
    sheet.sheets = data[u"sheets"].toInt();
    sheet.rows = data[u"rows"].toInt();
    for (const auto v : data[u"cells"].toArray()) {
        const QJsonObject o = v.toObject();
        // The values are matched to SheetCell's members by position: row, col, type, value,
        // format, bold, fill. A change of their order there must be made here too.
        sheet.cells.append({o[u"row"].toInt(), o[u"col"].toInt(), o[u"type"].toString(), o[u"value"].toVariant(),
                            o[u"format"].toString(), o[u"bold"].toBool(), o[u"fill"].toString()});
    }
    // A pair of rows and columns. Reading past the end of a QJsonArray gives an undefined value
    // and toInt turns that into 0, so a missing pair means nothing is frozen.
    const QJsonArray freeze = data[u"freeze"].toArray();
    sheet.frozenRows = freeze.at(0).toInt();
    sheet.frozenColumns = freeze.at(1).toInt();
    // JSON keys are strings, so the column numbers are turned back into integers.
    const QJsonObject widths = data[u"widths"].toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        sheet.widths.insert(it.key().toInt(), it.value().toDouble());
    return QString();
}

QString ConvertWithLibreOffice(const QStringList &files, QList<QStringList> &csvLines)
{
    QTemporaryDir dir;
    QStringList outputs;
    if (const QString reason =
            convertWithLibreOffice(files, u"csv:Text - txt - csv (StarCalc):44,34,76,1"_s, u"csv"_s, dir, outputs);
        !reason.isEmpty())
        return reason;
    csvLines.clear();
    for (const QString &output : std::as_const(outputs)) {
        QFile csv(output);
        if (!csv.open(QIODevice::ReadOnly))
            return u"cannot read "_s + output;
        // These are lines, not records: a quoted cell with a line break takes two entries.
        QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
        // The line break that ends the file leaves an empty last piece: "a\nb\n" splits into "a",
        // "b" and "". Blank lines before it go as well, but a line of bare commas stays.
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        for (QString &line : lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
        csvLines.append(lines);
    }
    return QString();
}

QString PrintWithLibreOffice(const QString &file, QString &text)
{
    QTemporaryDir dir;
    QStringList outputs;
    if (const QString reason = convertWithLibreOffice({file}, u"pdf"_s, u"pdf"_s, dir, outputs); !reason.isEmpty())
        return reason;
    // The PDF lies in `dir`, so it must be read before this function returns and removes the
    // folder.
    return PdfText(outputs.first(), text);
}

QString PasteWithLibreOffice(const QString &tabSeparatedText, QList<QStringList> &rows)
{
    QTemporaryDir source;
    QFile input(source.filePath(u"pasted.txt"_s));
    // The folder is checked before the file in it is opened. Writing 0 bytes is no failure, so
    // empty text passes; only a negative count is an error.
    if (!source.isValid() || !input.open(QIODevice::WriteOnly) || input.write(tabSeparatedText.toUtf8()) < 0)
        return u"cannot write the text"_s;
    // Closing flushes the text to disk; the conversion copies the file by name and would otherwise
    // miss what is still buffered.
    input.close();
    QTemporaryDir dir;
    QStringList outputs;
    // The two filter strings differ in their first number, the code of the separator: 9, a tab,
    // for reading and 44, a comma, for writing.
    if (const QString reason = convertWithLibreOffice({input.fileName()}, u"csv:Text - txt - csv (StarCalc):44,34,76,1"_s,
                                                      u"csv"_s, dir, outputs, u"Text - txt - csv (StarCalc):9,34,76,1"_s);
        !reason.isEmpty())
        return reason;
    QFile csv(outputs.first());
    if (!csv.open(QIODevice::ReadOnly))
        return u"cannot read "_s + outputs.first();
    // Split into records, not lines, because a pasted cell may hold a line break.
    rows = CsvRecords(QString::fromUtf8(csv.readAll()));
    return QString();
}

QString PdfText(const QString &file, QString &text, int first, int last)
{
    QStringList args{u"-layout"_s, u"-enc"_s, u"UTF-8"_s, u"-f"_s, QString::number(first)};
    // Without -l pdftotext goes on to the last page, which is how 0 gets its meaning. The closing
    // "-" sends the text to standard output.
    if (last > 0)
        args << u"-l"_s << QString::number(last);
    return poppler(u"pdftotext"_s, args << file << u"-"_s, text);
}

QString PdfDrawnText(const QString &file, QString &text)
{
    return poppler(u"pdftotext"_s, {u"-raw"_s, u"-enc"_s, u"UTF-8"_s, file, u"-"_s}, text);
}

QString PdfFonts(const QString &file, QList<PdfFontRow> &fonts)
{
    QString output;
    if (const QString reason = poppler(u"pdffonts"_s, {file}, output); !reason.isEmpty())
        return reason;
    fonts.clear();
    // The first line is the heading and the second the rule; fonts start at index 2. With just
    // those two lines the list stays empty and the call still succeeds.
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return u"pdffonts gave no table"_s;
    // The rule under the heading marks the columns: name, type, encoding, emb, sub, uni.
    QList<std::pair<qsizetype, qsizetype>> columns;
    const QString &rule = lines[1];
    // Collects the start and length of each run of dashes: "---- ---" gives (0, 4) and (5, 3). A
    // run that reaches the end of the line has no space after it and takes the rest.
    for (qsizetype at = rule.indexOf(u'-'); at >= 0;) {
        const qsizetype end = rule.indexOf(u' ', at);
        columns.append({at, (end < 0 ? rule.size() : end) - at});
        at = end < 0 ? -1 : rule.indexOf(u'-', end);
    }
    if (columns.size() < 6)
        return u"pdffonts gave no table"_s;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // Cut by position, as splitting at spaces would break a type such as "CID TrueType" in
        // two.
        const auto field = [&](int c) { return lines[i].mid(columns[c].first, columns[c].second).trimmed(); };
        PdfFontRow row;
        row.name = field(0);
        // "ABCDEF+Name" gives "Name"; a name without a plus sign stays whole.
        row.family = row.name.section(u'+', -1);
        row.type = field(1);
        row.embedded = field(3) == u"yes"_s;
        row.subset = field(4) == u"yes"_s;
        row.unicode = field(5) == u"yes"_s;
        fonts.append(row);
    }
    return QString();
}

QString PdfPageImage(const QString &file, int page, int dpi, QImage &image)
{
    const QString program = QStandardPaths::findExecutable(u"pdftoppm"_s);
    if (program.isEmpty())
        return u"pdftoppm (poppler-utils) is not installed"_s;
    // The same number as first and last page selects one page, and with no output name given the
    // PNG goes to standard output.
    const Run r = run(program, {u"-r"_s, QString::number(dpi), u"-f"_s, QString::number(page), u"-l"_s,
                                QString::number(page), u"-gray"_s, u"-png"_s, u"-singlefile"_s, file});
    if (r.code != 0)
        return u"pdftoppm failed: "_s + QString::fromUtf8(r.err);
    if (!image.loadFromData(r.out, "PNG"))
        return u"pdftoppm gave no PNG image"_s;
    // Whatever depth the PNG had, the caller gets one byte per pixel.
    image = image.convertToFormat(QImage::Format_Grayscale8);
    return QString();
}

QString PdfPageCount(const QString &file, int &pages)
{
    QString output;
    if (const QString reason = poppler(u"pdfinfo"_s, {file}, output); !reason.isEmpty())
        return reason;
    for (const QString &line : output.split(u'\n')) {
        if (line.startsWith(u"Pages:"_s)) {
            // "Pages:   12" loses its six leading characters, then the spaces, and gives 12.
            pages = line.mid(6).trimmed().toInt();
            return QString();
        }
    }
    return u"pdfinfo gave no page count"_s;
}

// An empty line yields no record but stands for one empty field. Text after an unquoted line break
// is ignored.
QStringList CsvFields(const QString &line)
{
    const QList<QStringList> records = CsvRecords(line);
    return records.isEmpty() ? QStringList{QString()} : records.first();
}

// Goes through the text once, switching between quoted and plain. The line a,"b ""c""", gives
// three fields: a, then b "c", then an empty one.
QList<QStringList> CsvRecords(const QString &text, QChar separator)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    // Set once the current record has a character outside quotes. It lets a lone "" count as a
    // record with an empty field, while a text that ends in a line break gets no extra record.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote must be tested first, or its first half would close the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        any = true;
        if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            fields.append(field);
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one break; a lone CR or LF ends the record too.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            fields.append(field);
            records.append(fields);
            fields.clear();
            field.clear();
            any = false;
        } else {
            field += c;
        }
    }
    // The last record may lack its line break: "a," still gives a and an empty field.
    if (any || !field.isEmpty() || !fields.isEmpty()) {
        fields.append(field);
        records.append(fields);
    }
    return records;
}
