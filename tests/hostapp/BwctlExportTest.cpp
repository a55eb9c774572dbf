/*
 * Runs bwctl as a child process to export a book's trade list and checks what lands on disk. The
 * first fixture builds a demo database once per suite; tests of the content take their expected
 * rows from the list service of the same program, then read the workbook or PDF back and compare.
 * Later suites look at refused arguments, file modes, a full disk and exports killed part way,
 * where the content of the former file and the names left in the folder tell the outcome. Where a
 * reader or a mount can't be had, a test skips.
 */
#include "BwctlRun.h"
#include "ExternalReaders.h"
#include "CaseName.h"
#include "Decimal.h"
#include "DisplayFormat.h"
#include "TestWorkbook.h"
#include "ValueParser.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A demo database, and the entries the list service gives for book 1001 and a range.
class BwctlExport : public ::testing::Test
{
protected:
    // Called once for each suite that derives from this fixture, so each starts with a fresh
    // folder and database. The suites share the static members, which works because they run one
    // after another and each teardown comes before the next setup.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        database = u"sqlite:"_s + dir->filePath(u"demo.sqlite"_s);
        const Outcome init = bwctl({u"init-db"_s, u"--demo"_s, u"--database"_s, database});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the folder from disk, with the database and the files
        // exported into it.
        delete dir;
        dir = nullptr;
    }

    QStringList common() const { return {u"--database"_s, database, u"--user"_s, u"admin"_s}; }

    // The rows of the list service for the range, each as its fields.
    QList<QStringList> listed(const QString &security = QString()) const
    {
        // An empty `security` leaves zqnm empty, which asks for the whole list. The other tests
        // rely on this to get their full set of expected rows.
        const Outcome call = bwctl(
            QStringList{u"call"_s, u"UnderwriteTrade_List"_s,
                        u"<Param fundid=\"1001\" ksrq=\"%1\" jsrq=\"%2\" zqnm=\"%3\"/>"_s.arg(kFrom, kTo, security),
                        u"--rows"_s}
            + common());
        // Only EXPECT can be used here, because the ASSERT macros need a function that returns
        // void. After a failure the caller still gets whatever rows were printed, so callers check
        // the size themselves.
        EXPECT_EQ(call.exitCode, 0) << call.err.toStdString();
        QList<QStringList> rows;
        const QStringList lines = call.out.split(u'\n', Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lines.size(); ++i)
            rows.append(lines[i].split(u'\t'));
        return rows;
    }

    // `more` goes ahead of the file name and the common options behind it.
    Outcome exportTo(const QString &file, const QStringList &more = {}) const
    {
        return bwctl(QStringList{u"export"_s, u"--book"_s, u"1001"_s, u"--from"_s, kFrom, u"--to"_s, kTo} + more
                     + QStringList{file} + common());
    }

    static inline const QString kFrom = u"2000-01-01"_s;
    static inline const QString kTo = u"2099-12-31"_s;
    static inline QTemporaryDir *dir = nullptr;
    static inline QString database;
};

class BwctlExportFormats : public BwctlExport, public ::testing::WithParamInterface<const char *>
{};

// The list of the book and range, as the screen shows it: every entry in date order,
// codes as texts, labels for codes, under the title and the filters.
TEST_P(BwctlExportFormats, writesTheListOfTheBookAndRange)
{
    // The service is asked before the export; its rows decide the count in the message, the
    // position of the total and the set of codes.
    const QList<QStringList> entries = listed();
    ASSERT_GT(entries.size(), 10);
    const QString file = dir->filePath(u"list."_s + QLatin1String(GetParam()));
    const Outcome run = exportTo(file);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"已导出%1行：%2\n"_s.arg(entries.size()).arg(file));

    ReadSheet sheet;
    // A reason means that the file couldn't be read with Python on this machine. The exit code and
    // the message have been checked by then, and only the content is skipped.
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    // Row 0 holds the title, row 1 the filters and row 2 the headings, and the entries start at
    // row 3. With 120 entries they fill rows 3 to 122, the total stands in row 123 and row 124
    // must have no cell.
    EXPECT_EQ(sheet.at(0, 0)->value.toString(), u"承分销业务"_s);
    const QString filters = sheet.at(1, 0)->value.toString();
    EXPECT_TRUE(filters.startsWith(u"账套：1001"_s)) << filters.toStdString();
    EXPECT_TRUE(filters.contains(u"日期：2000-01-01 至 2099-12-31    证券代码：全部"_s)) << filters.toStdString();
    EXPECT_EQ(sheet.at(2, 0)->value.toString(), u"日期"_s);
    EXPECT_EQ(sheet.at(2, 13)->value.toString(), u"备注"_s);
    QStringList dates;
    QSet<QString> codes;
    for (int r = 0; r < entries.size(); ++r) {
        const SheetCell *date = sheet.at(3 + r, 0);
        ASSERT_NE(date, nullptr) << r;
        EXPECT_EQ(date->type, u"date"_s);
        dates.append(date->value.toString());
        // A code stored as a number would lose its leading zeros: 000001 would become 1.
        EXPECT_EQ(sheet.at(3 + r, 1)->type, u"text"_s);
        codes.insert(sheet.at(3 + r, 1)->value.toString());
        // Column 8, counted from 0, is the amount. The format shows at least two and at most four
        // decimals, so 1234.5 appears as 1,234.50.
        EXPECT_EQ(sheet.at(3 + r, 8)->type, u"number"_s);
        EXPECT_EQ(sheet.at(3 + r, 8)->format, u"#,##0.00##"_s);
    }
    EXPECT_EQ(sheet.at(3 + int(entries.size()), 0)->value.toString(), u"合计（%1条）"_s.arg(entries.size()));
    EXPECT_EQ(sheet.at(4 + int(entries.size()), 0), nullptr);
    // Comparing the texts works as a date order because the year comes first in them.
    QStringList sorted = dates;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(dates, sorted) << "in the list's date order";
    QSet<QString> listedCodes;
    // The code is field 2 of the service's row but column 1 of the sheet, since the service puts
    // an id in front.
    for (const QStringList &entry : entries)
        listedCodes.insert(entry.value(2));
    // Sets show which codes occur, not how often. The number of rows is pinned by the place of the
    // total line.
    EXPECT_EQ(codes, listedCodes);
}

// The parameter is the file suffix itself, so it also serves as the name of the test.
INSTANTIATE_TEST_SUITE_P(Workbooks, BwctlExportFormats, ::testing::Values("xls", "xlsx"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// Every entry of the list on the pages: codes, names, amounts and fees to the cent,
// accounts and memos as the list shows them, in one Chinese SC font; the 合计 of the
// stored values on the last page.
TEST_F(BwctlExport, pdfHoldsEveryEntryOfTheList)
{
    const QList<QStringList> entries = listed();
    ASSERT_GT(entries.size(), 100);
    const QString file = dir->filePath(u"list.pdf"_s);
    const Outcome run = exportTo(file);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QString text;
    QString drawn;
    // A reason here means that the PDF can't be read on this machine. Once this call has worked,
    // the later PDF helpers are required to work as well.
    if (const QString reason = PdfText(file, text, 1, 1); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    ASSERT_EQ(PdfDrawnText(file, drawn), QString());
    EXPECT_TRUE(text.contains(u"承分销业务"_s));
    EXPECT_TRUE(text.contains(u"日期：2000-01-01 至 2099-12-31"_s));
    EXPECT_TRUE(text.contains(u"证券代码"_s));
    EXPECT_TRUE(text.contains(u"金额"_s));
    // Extracted text may have spaces between the characters of the page line, so they are taken
    // out before the search.
    EXPECT_TRUE(QString(text).remove(u' ').contains(u"第1页/共"_s));

    // A long name or memo may be wrapped within its cell and come out as several lines. Without
    // the line breaks it can be found as one text. The amounts below are looked for in `drawn`
    // itself, so they must stand unbroken on one line.
    const QString joined = QString(drawn).remove(u'\n');
    const auto money = [](const QString &stored) {
        Decimal value;
        EXPECT_EQ(ValueParser::parseDecimal(stored, value), ValueParser::Status::Ok) << stored.toStdString();
        return value;
    };
    // The totals add the stored decimals, not the rounded texts. Two amounts of 0.004 each round
    // to 0.00, yet their sum of 0.008 rounds to 0.01. A binary floating-point sum could drift as
    // well.
    Decimal amounts;
    Decimal fees;
    for (const QStringList &entry : entries) {
        // L_ID d_rq vc_zqdm vc_zqmc l_sclb l_cxs l_ywlb l_tj l_jsfs en_je en_fy l_sl vc_jyds vc_bfzh vc_memo
        for (const int field : {1, 2, 3, 13, 14}) {
            // By the field list above, these are the date, code, name, account and memo, which
            // appear on the page as stored. The coded fields are left out because the page shows
            // labels for them.
            const QString value = entry.value(field);
            // An empty field, or one that holds just the two characters \N, has no text to look
            // for.
            if (!value.isEmpty() && value != u"\\N"_s) {
                EXPECT_TRUE(joined.contains(value)) << value.toStdString();
            }
        }
        for (const int field : {9, 10}) {
            // Parsing has to succeed for the comparison to mean anything, so `money` reports a
            // failed parse by itself.
            const Decimal value = money(entry.value(field));
            const QString shown = DisplayFormat::formatDecimal(u"#####,0.00"_s, value);
            EXPECT_TRUE(drawn.contains(shown)) << shown.toStdString();
            (field == 9 ? amounts : fees) = *Decimal::sum(field == 9 ? amounts : fees, value);
        }
    }
    // The label includes the number of entries, so a wrong count finds no line. value(0) then
    // gives an empty string, and the two checks below fail without reading past the end.
    const QString total = drawn.split(u'\n').filter(u"合计（%1条）"_s.arg(entries.size())).value(0);
    EXPECT_TRUE(total.contains(DisplayFormat::formatDecimal(u"#####,0.00"_s, amounts))) << total.toStdString();
    EXPECT_TRUE(total.contains(DisplayFormat::formatDecimal(u"#####,0.00"_s, fees))) << total.toStdString();

    // One SC family, embedded as subsets, with the map of their codes to characters.
    QList<PdfFontRow> fonts;
    ASSERT_EQ(PdfFonts(file, fonts), QString());
    // With no fonts at all the loop would check nothing and pass.
    ASSERT_FALSE(fonts.isEmpty());
    for (const PdfFontRow &font : std::as_const(fonts)) {
        EXPECT_TRUE(font.family.startsWith(u"NotoSansCJKsc-"_s)) << font.name.toStdString();
        EXPECT_TRUE(font.embedded) << font.name.toStdString();
        EXPECT_TRUE(font.subset) << font.name.toStdString();
        // Without this map a reader could still draw the glyphs, but it couldn't search or copy
        // the text.
        EXPECT_TRUE(font.unicode) << font.name.toStdString();
    }
}

// The layout a user keeps for the screen in bwhost (here: 金额 first, 备注 hidden) is
// the screen's on the desk: bwctl writes the list with its default columns.
TEST_F(BwctlExport, writesTheDefaultColumnsWhateverLayoutTheUserKeeps)
{
    // XDG_CONFIG_HOME points here for this one run, so the layout is found under the test's folder
    // and the real settings of whoever runs the test play no part.
    const QString config = dir->filePath(u"config"_s);
    QDir().mkpath(config + u"/bwunderwrite"_s);
    QFile layouts(config + u"/bwunderwrite/layouts.ini"_s);
    ASSERT_TRUE(layouts.open(QIODevice::WriteOnly));
    // The key is the name of the user that common() passes, so the kept layout belongs to the very
    // user who exports. Its value is JSON inside a quoted INI string, hence the escaped quotes.
    layouts.write(R"([UnderwriteTradeForm]
admin="{\"columns\":[{\"field\":\"en_je\",\"visible\":true,\"width\":120},{\"field\":\"vc_memo\",\"visible\":false,\"width\":120}],\"pixelsPerInch\":96}"
)");
    layouts.close();
    const QString file = dir->filePath(u"layout.xlsx"_s);
    // The arguments are spelled out because exportTo has no way to pass an environment.
    const Outcome run = bwctl(QStringList{u"export"_s, u"--book"_s, u"1001"_s, u"--from"_s, kFrom, u"--to"_s, kTo, file}
                                  + common(),
                              {{u"XDG_CONFIG_HOME"_s, config}});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Outcome read = bwctl({u"read-workbook"_s, file});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QStringList lines = read.out.split(u'\n');
    // Guards the index below. Lines are counted with empty ones kept, so a blank line can't shift
    // the headings.
    ASSERT_GT(lines.size(), 4);
    // The headings are the third row of the sheet, and read-workbook prints one line ahead of the
    // rows, which makes them lines[3]. The amount stands in its usual ninth place and the memo is
    // still there, so the kept layout had no effect.
    EXPECT_EQ(lines[3], u"日期\t证券代码\t证券名称\t市场\t承分销\t业务类型\t途径\t交收方式\t金额\t费用\t数量\t交易对手\t本方帐号\t备注"_s);
}

// --security narrows the list to the security with that code.
TEST_F(BwctlExport, securityNarrowsTheList)
{
    const QList<QStringList> entries = listed();
    ASSERT_FALSE(entries.isEmpty());
    // Taking the code from an entry of the list guarantees that the narrowed export has at least
    // one row.
    const QString code = entries.first().value(2);
    qsizetype expected = 0;
    // The comparison counts as 1 or 0, so the sum is the number of entries with that code.
    for (const QStringList &entry : entries)
        expected += entry.value(2) == code;
    const QString file = dir->filePath(u"security.xlsx"_s);
    const Outcome run = exportTo(file, {u"--security"_s, code});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"已导出%1行：%2\n"_s.arg(expected).arg(file));
}

// The options may stand before the command as well.
TEST_F(BwctlExport, optionsStandBeforeTheCommand)
{
    const qsizetype expected = listed().size();
    ASSERT_GT(expected, 0);
    const QString file = dir->filePath(u"before.xlsx"_s);
    // Mixes both ways of giving a value, "--from=" with the date attached and "--database"
    // followed by its value, and puts options on both sides of the command and of the file name.
    const Outcome run = bwctl({u"--book"_s, u"1001"_s, u"--from="_s + kFrom, u"--database"_s, database, u"export"_s,
                               file, u"--to"_s, kTo, u"--user=admin"_s});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"已导出%1行：%2\n"_s.arg(expected).arg(file));
}

// One set of arguments that export must refuse, and the reason it must print.
struct RefusedCase
{
    const char *name;
    QStringList args; // before the file
    QString file;
    // May hold %1 for the full path of the file, which is known only once the test runs.
    QString reason;
};

class BwctlExportRefuses : public BwctlExport, public ::testing::WithParamInterface<RefusedCase>
{};

TEST_P(BwctlExportRefuses, saysWhyAndWritesNothing)
{
    const RefusedCase &c = GetParam();
    const QString file = dir->filePath(c.file);
    const Outcome run = bwctl(QStringList{u"export"_s} + c.args + QStringList{file} + common());
    EXPECT_EQ(run.exitCode, 1);
    // Only the wrong suffix names the file. In the other cases there is no %1, and arg leaves the
    // text unchanged.
    EXPECT_TRUE(run.err.contains(u"bwctl export："_s + c.reason.arg(file))) << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    // The folder is shared by the whole suite, so each case uses a file name of its own; otherwise
    // one case could trip over the file of another.
    EXPECT_FALSE(QFile::exists(file));
}

// Each case breaks a single rule and keeps the rest valid, so the message can be tied to its
// cause. In bad_date, for example, the book, the end date and the suffix are fine and only month
// 13 is wrong.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BwctlExportRefuses,
    ::testing::Values(RefusedCase{"other_suffix",
                                  {u"--book"_s, u"1001"_s, u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"2024-12-31"_s},
                                  u"list.csv"_s,
                                  u"文件“%1”的扩展名应为 .xls、.xlsx 或 .pdf"_s},
                      RefusedCase{"bad_date",
                                  {u"--book"_s, u"1001"_s, u"--from"_s, u"2024-13-01"_s, u"--to"_s, u"2024-12-31"_s},
                                  u"bad.xlsx"_s,
                                  u"选项 --from 的日期“2024-13-01”无效，应为 YYYY-MM-DD"_s},
                      RefusedCase{"range_backwards",
                                  {u"--book"_s, u"1001"_s, u"--from"_s, u"2024-12-31"_s, u"--to"_s, u"2024-01-01"_s},
                                  u"back.xlsx"_s,
                                  u"开始日期 2024-12-31 晚于结束日期 2024-01-01"_s},
                      RefusedCase{"no_book",
                                  {u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"2024-12-31"_s},
                                  u"nobook.xlsx"_s,
                                  u"缺少 --book"_s},
                      RefusedCase{"book_not_visible",
                                  {u"--book"_s, u"9999"_s, u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"2024-12-31"_s},
                                  u"hidden.xlsx"_s,
                                  u"用户“admin”不能查看账套“9999”"_s},
                      RefusedCase{"unknown_security",
                                  {u"--book"_s, u"1001"_s, u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"2024-12-31"_s,
                                   u"--security"_s, u"ZZZ999"_s},
                                  u"unknown.xlsx"_s,
                                  u"证券代码“ZZZ999”不在证券列表中"_s}),
    caseName);

// What a folder holds, hidden files included.
QStringList folderEntries(const QString &folder)
{
    // Hidden entries count because a temporary file may start with a dot. Sorting by name lets the
    // result be compared with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns 07777 when the file can't be examined. Real results are masked with 0777, so this value
// can't match an expected mode.
mode_t modeOf(const QString &file)
{
    struct stat info;
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 0777 : mode_t(07777);
}

// The ASSERT needs a void function, and a failure ends only this helper, not the test that called
// it. The bytes reach the disk when `out` goes out of scope, so the file is complete on return.
void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// A file that can't be opened reads as empty, which differs from the "former" that the tests
// write.
QByteArray readFile(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// One combination of umask and previous file, with the mode that the export must end up with.
struct ModeCase
{
    const char *name;
    // Octal digits as text, because they are pasted into the shell command.
    const char *umask;
    mode_t existing; // 0: no file before
    mode_t expected;
};

class BwctlExportModes : public BwctlExport, public ::testing::WithParamInterface<ModeCase>
{};

// A new export gets what any program's new file gets, 0666 less the user's umask; a
// file that is replaced keeps its mode.
TEST_P(BwctlExportModes, fileModeFollowsTheUmaskOrTheFileReplaced)
{
    const ModeCase &c = GetParam();
    QTemporaryDir folder;
    const QString file = folder.filePath(u"list.xlsx"_s);
    // The mode is set after writing, since the file is created under the test's own umask, which
    // may differ from machine to machine.
    if (c.existing != 0) {
        writeFile(file, "former");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.existing), 0);
    }
    // With sh -c, the first argument after the script is $0, here bwctl, and the rest form "$@".
    // The umask is inherited across exec, so it holds for bwctl without changing the test process.
    const QStringList args = QStringList{u"-c"_s, u"umask %1; exec \"$0\" \"$@\""_s.arg(QLatin1String(c.umask)),
                                         bwctlPath(), u"export"_s, u"--book"_s, u"1001"_s, u"--from"_s, kFrom,
                                         u"--to"_s, kTo, file}
                             + common();
    const Outcome run = bwctl(args, {}, u"/bin/sh"_s);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(modeOf(file), c.expected) << std::oct << modeOf(file);
    // The export may leave no temporary file beside its result, whether it created or replaced the
    // file.
    EXPECT_EQ(folderEntries(folder.path()), QStringList{u"list.xlsx"_s});
}

// For new files 0666 without 027 is 0640, without 002 is 0664 and without 077 is 0600. The last
// two cases use a umask that would give another mode, 0600 in place of 0640 and 0666 in place of
// 0600, so they show that the mode of the replaced file wins.
INSTANTIATE_TEST_SUITE_P(Umasks, BwctlExportModes,
                         ::testing::Values(ModeCase{"group_reads", "027", 0, 0640},
                                           ModeCase{"group_writes", "002", 0, 0664},
                                           ModeCase{"owner_only", "077", 0, 0600},
                                           ModeCase{"replaced_keeps_group_read", "077", 0640, 0640},
                                           ModeCase{"replaced_keeps_owner_only", "000", 0600, 0600}),
                         caseName);

class BwctlExportDiskFull : public BwctlExport, public ::testing::WithParamInterface<const char *>
{};

// On a disk that is full the export says so, naming the file, in Chinese; the former
// file stays as it was and nothing else is left beside it.
TEST_P(BwctlExportDiskFull, saysTheDiskIsFullAndKeepsTheFormerFile)
{
    QTemporaryDir folder;
    // Only a mount point on the outside. The tmpfs exists in the run's namespace alone and is gone
    // afterwards, so the script itself has to print the folder and the file.
    const QString disk = folder.filePath(u"disk"_s);
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString file = disk + u"/list."_s + QLatin1String(GetParam());
    // A disk of 32 KiB of its own, seen by this run alone.
    const QString script = u"mount -t tmpfs -o size=32k tmpfs \"$1\" || exit 77; printf former > \"$2\"; shift; "
                           u"\"$2\" export --book 1001 --from %1 --to %2 \"$1\" --database \"$3\" --user admin; "
                           u"code=$?; echo; ls -A \"$(dirname \"$1\")\"; cat \"$1\"; exit $code"_s.arg(kFrom, kTo);
    // Root needs just a mount namespace; another user also needs -r, which maps to root in a user
    // namespace. The script first sees the disk as $1 and the file as $2. After `shift` the file
    // is $1, bwctl $2 and the database $3.
    QStringList args{::geteuid() == 0 ? u"-m"_s : u"-rm"_s, u"/bin/sh"_s, u"-c"_s, script, u"sh"_s, disk, file,
                     bwctlPath(), database};
    const Outcome run = bwctl(args, {}, u"/usr/bin/unshare"_s);
    if (run.exitCode == 77 || (run.exitCode != 1 && run.err.contains(u"unshare"_s))) {
        GTEST_SKIP() << "no disk of its own can be mounted here: " << run.err.toStdString();
    }
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // Other lines on the error stream are ignored, but two messages from the export would be
    // joined and fail the comparison.
    EXPECT_EQ(run.err.split(u'\n').filter(u"bwctl export"_s).join(u'\n').toStdString(),
              u"bwctl export：无法写入文件“%1”：磁盘已满"_s.arg(file).toStdString());
    // The output is an empty line from echo, the folder's listing and the file's content. Anything
    // printed by the export or left beside the file would show up here.
    EXPECT_EQ(run.out, u"\nlist.%1\nformer"_s.arg(QLatin1String(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Formats, BwctlExportDiskFull, ::testing::Values("xlsx", "xls", "pdf"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// A list of 20,000 entries of 2019 in a database of its own: exports that take a while.
class BwctlExportLarge : public ::testing::TestWithParam<const char *>
{
protected:
    // The database is filled through bwctl's own import, once for the suite, because 20,000
    // entries take a while to store.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        database = u"sqlite:"_s + dir->filePath(u"large.sqlite"_s);
        const Outcome init = bwctl({u"init-db"_s, u"--demo"_s, u"--database"_s, database});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        const QString sheet = dir->filePath(u"large.xlsx"_s);
        // Row 0 is the title row, so one row more than the number of entries is asked for.
        ASSERT_TRUE(WriteTestWorkbook(sheet, kEntries + 1, [](int r) -> TestRow {
            if (r == 0)
                return ImportTitleRow();
            // 2019 has 365 days, so the remainder keeps each date within the range that exportArgs
            // asks for: row 364 falls on 31 December and row 365 on 1 January again. The codes
            // repeat after 700, from 600000 to 600699, and the memo carries the row number.
            return ImportEntryRow({{0, QDate(2019, 1, 1).addDays(r % 365)},
                                   {2, QString::number(600000 + r % 700)},
                                   {9, 1000.0 + r},
                                   {14, u"大量导出%1"_s.arg(r)}});
        }));
        const Outcome import = bwctl({u"import"_s, u"--book"_s, u"1001"_s, sheet, u"--yes"_s, u"--database"_s,
                                      database, u"--user"_s, u"admin"_s});
        ASSERT_EQ(import.exitCode, 0) << import.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    static QStringList exportArgs(const QString &file)
    {
        return {u"export"_s, u"--book"_s, u"1001"_s, u"--from"_s,  u"2019-01-01"_s, u"--to"_s,
                u"2019-12-31"_s, file,      u"--database"_s, database, u"--user"_s,    u"admin"_s};
    }

    // Whether the file is a whole one of its kind: a reader takes it.
    static bool whole(const QString &file)
    {
        // The end marker of a PDF is its last line, so a file cut short fails at once. The page
        // count then shows that a reader can find its way through the structure.
        if (file.endsWith(u".pdf"_s)) {
            int pages = 0;
            return readFile(file).trimmed().endsWith("%%EOF") && PdfPageCount(file, pages).isEmpty() && pages > 0;
        }
        // An xlsx file is a zip archive with its directory at the end, so one that was cut short
        // can't be opened.
        const Outcome read = bwctl({u"read-workbook"_s, file});
        return read.exitCode == 0;
    }

    static constexpr int kEntries = 20000;
    static inline QTemporaryDir *dir = nullptr;
    static inline QString database;
};

// An export killed (SIGKILL) at random moments leaves the former file or the whole new
// one, never a part of one; what a killed export leaves beside it the next export
// takes away, so that nothing stays for ever.
TEST_P(BwctlExportLarge, killedExportLeavesTheFormerOrTheWholeFileAndNothingForEver)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"list."_s + QLatin1String(GetParam()));
    // The first run also has a file to replace, so the time measured covers the same work as the
    // trials.
    writeFile(file, "former");
    QElapsedTimer timer;
    timer.start();
    const Outcome uncut = bwctl(exportArgs(file));
    const qint64 duration = timer.elapsed();
    ASSERT_EQ(uncut.exitCode, 0) << uncut.err.toStdString();
    ASSERT_TRUE(whole(file));

    // The seed goes into the messages so that the delays of a failing run can be drawn again.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int former = 0;
    int complete = 0;
    QSet<QString> leftBeside;
    // The trials stop at whichever comes first.
    constexpr int kMaxTrials = 30;
    constexpr qint64 kBudgetMs = 15000;
    QElapsedTimer budget;
    budget.start();
    int trials = 0;
    // Both counters advance together. `trials` outlives the loop and gives the number really done
    // when the time budget ends it early.
    for (int trial = 0; trial < kMaxTrials && budget.elapsed() < kBudgetMs; ++trial, ++trials) {
        // Trials 0, 3, 6 and so on start from the former file. Those between start from whatever
        // the trial before left, which may be a whole export.
        if (trial % 3 == 0)
            writeFile(file, "former");
        const QByteArray before = readFile(file);
        QProcess process;
        process.start(bwctlPath(), exportArgs(file));
        ASSERT_TRUE(process.waitForStarted());
        // bounded leaves out its upper limit, so a duration of 1000 ms gives delays from 0 to 1200
        // ms. The extra fifth lets some kills fall at or after the end of the export, around the
        // moment the file is replaced.
        const int delay = int(random.bounded(quint32(duration + duration / 5 + 1)));
        QThread::msleep(ulong(delay));
        if (process.state() == QProcess::Running)
            process.kill(); // SIGKILL
        // The process must be gone before the file is read, or the file could still change between
        // the checks.
        process.waitForFinished();
        const QByteArray after = readFile(file);
        if (after == "former") {
            ++former;
        } else {
            // Anything other than the former content must be a complete file; a partial or empty
            // one fails here.
            EXPECT_TRUE(whole(file)) << "trial " << trial << " killed after " << delay << " ms, seed " << seed;
            ++complete;
        }
        // The former content may be seen only if it was there before the trial. Once a whole
        // export is in place, a killed run must not bring the old bytes back.
        EXPECT_TRUE(after == before || after != "former") << "trial " << trial;
        // Names left over are collected, not failed, since a killed process can't tidy up after
        // itself. As a set it counts distinct names, however many trials saw them.
        for (const QString &name : folderEntries(folder.path())) {
            if (name != QFileInfo(file).fileName())
                leftBeside.insert(name);
        }
    }
    // One undisturbed export after all the kills has to remove what they left, including the
    // leftovers of several runs.
    const Outcome next = bwctl(exportArgs(file));
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(folderEntries(folder.path()), QStringList{QFileInfo(file).fileName()})
        << "the next export leaves the file alone";
    // Prints how the trials were spread, so that a run in which nearly all kills came too early or
    // too late can be recognised.
    std::printf("%s: %d trials killed at random within %lld ms (seed %u): %d kept the former file, %d the whole new "
                "one; %d files were left beside it until the next export\n",
                GetParam(), trials, duration, seed, former, complete, int(leftBeside.size()));
}

INSTANTIATE_TEST_SUITE_P(Formats, BwctlExportLarge, ::testing::Values("xlsx", "pdf"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
