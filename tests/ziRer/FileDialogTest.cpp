/*
 * Drives the file dialog through bwFileDialog and compares its answers, its listing and its
 * settings with the request. Most tests install a ScopedModalRun whose handler receives the
 * configured dialog, shows or operates it, and returns the result that becomes the answer. The
 * handlers copy what they see into locals of the test, which are checked after the call returns.
 * Folder contents load in the background, so handlers wait for them before reading. One test
 * configures a dialog directly, and the last replaces the dialog with a recorder.
 */
#include "CaseName.h"
#include "FileDialogViews.h"
#include "ProcessLocks.h"
#include "QtPrinters.h"
#include "bwExecModal.h"
#include "bwFileDialog.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Filters are caption and pattern list in turn, parted by "|", with ";" between the patterns. This
// one is a single filter with two patterns; the export filter below holds two filters with one
// pattern each.
const QString kImportFilter = u"Excel文件(*.xls,*.xlsx)|*.xls;*.xlsx"_s;
const QString kExportFilter = u"Excel 工作簿97-2003（*.xls）|*.xls|Excel 工作簿（*.xlsx）|*.xlsx"_s;

// The ASSERT macros return from the function they stand in, so this has to return void, and a
// failure here does not by itself stop the calling test.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The names the dialog's list shows in its current folder.
QStringList listedNames(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QAbstractItemView *>(u"listView"_s);
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!view || !model)
        return {};
    QStringList names;
    // Rows are read through the view's own model, since a root index is only valid with the model
    // it came from.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names.append(view->model()->index(row, 0, root).data().toString());
    // Sorted so that the expected lists do not depend on the order of the view.
    names.sort();
    return names;
}

// A file of `size` bytes, its first ones those of an SQLite database.
void writeFile(const QString &path, qsizetype size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes("SQLite format 3");
    bytes.append('\0');
    // The header text and its zero byte take 16 bytes, so a size of 4096 adds 4080 filler bytes; a
    // size below 16 cuts the header short.
    bytes.resize(size, 'x');
    file.write(bytes.left(size));
}

// Holds a POSIX lock on a file, as SQLite holds its database, -wal and -shm files.
class LockedFile
{
public:
    // Takes a shared lock on the single byte at offset 128. F_SETLK does not wait, so a conflict
    // shows as locked() being false. Such locks belong to the process and the file, not to the
    // descriptor: closing any other descriptor of the same file in this process drops them, which
    // is how a dialog that opens files would lose them.
    explicit LockedFile(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR))
    {
        struct flock lock{};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 128;
        lock.l_len = 1;
        m_locked = m_fd >= 0 && ::fcntl(m_fd, F_SETLK, &lock) == 0;
    }
    // Closing the descriptor also releases the lock.
    ~LockedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;
    bool locked() const { return m_locked; }

private:
    int m_fd;
    bool m_locked = false;
};

// The application's locale and Qt's Chinese texts, as bwhost sets them, for one test.
class ChineseApplication
{
public:
    // The old default locale is saved in the initializer, before the body replaces it.
    // translated() is true only if the texts were both loaded and installed.
    ChineseApplication()
        : m_previous(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        m_loaded = m_translator.load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                   && QCoreApplication::installTranslator(&m_translator);
    }
    // Puts the global state back even when the test skips or fails early, so that later tests see
    // the previous language.
    ~ChineseApplication()
    {
        QCoreApplication::removeTranslator(&m_translator);
        QLocale::setDefault(m_previous);
    }
    ChineseApplication(const ChineseApplication &) = delete;
    ChineseApplication &operator=(const ChineseApplication &) = delete;
    bool translated() const { return m_loaded; }

private:
    QLocale m_previous;
    QTranslator m_translator;
    bool m_loaded = false;
};

struct ListingCase
{
    const char *name;
    QString filter;
};

// GoogleTest finds this by name and prints the case's name in its messages.
void PrintTo(const ListingCase &c, std::ostream *os)
{
    *os << c.name;
}

class FileDialogListing : public testing::TestWithParam<ListingCase>
{
};

} // namespace

// The dialog lists a folder that holds a database the process has open: it tells the
// files' types and icons without opening them, so the locks on them stay.
TEST_P(FileDialogListing, keepsTheLocksOnTheFilesOfTheFolder)
{
    QTemporaryDir dir;
    const QStringList names = {u"账套.sqlite"_s, u"账套.sqlite-wal"_s, u"账套.sqlite-shm"_s, u"bw"_s};
    for (const QString &name : names)
        writeFile(dir.filePath(name), 4096);
    // This file is not locked; it gives the import filter something to list, while the database
    // files are hidden by that filter and shown by the other.
    writeFile(dir.filePath(u"一月.xls"_s), 4096);
    // The locks are held through pointers because a LockedFile cannot be copied. Declared after
    // the folder, they are destroyed first, so the files are closed before the folder is removed.
    std::vector<std::unique_ptr<LockedFile>> held;
    for (const QString &name : names) {
        held.push_back(std::make_unique<LockedFile>(dir.filePath(name)));
        ASSERT_TRUE(held.back()->locked()) << name.toStdString();
    }
    const qint64 pid = QCoreApplication::applicationPid();
    const int before = HeldLocks(pid, dir.path());
    // One lock for each of the four names; without this check, a count of zero both before and
    // during would pass.
    ASSERT_EQ(before, 4);

    int during = -1;
    bool loaded = false;
    ScopedModalRun run([&](QDialog &d) {
        auto &dialog = static_cast<QFileDialog &>(d);
        dialog.show();
        loaded = WaitForFolder(dialog, dir.path());
        // Counted while the dialog is still open, after the folder has loaded; the count at the
        // end covers what happens when the dialog goes away.
        during = HeldLocks(pid, dir.path());
        return int(QDialog::Rejected);
    });
    FileDialogRequest request;
    request.title = u"选择导入的承分销数据文件"_s;
    request.filter = GetParam().filter;
    request.initialFile = dir.path() + u"/"_s;
    EXPECT_EQ(bwFileDialog(request), FileDialogAnswer{});

    EXPECT_EQ(run.runs(), 1);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(during, before);
    EXPECT_EQ(HeldLocks(pid, dir.path()), before);
}

// Runs the test once with a filter that leaves the database files out and once with one that lists
// them, as only the latter makes the dialog show their types and icons.
INSTANTIATE_TEST_SUITE_P(Filters, FileDialogListing,
                         testing::Values(ListingCase{"importFilter", kImportFilter},
                                         ListingCase{"allFiles", u"所有文件|*.*"_s}),
                         caseName);

// Sizes, types and dates in the detail view speak the application's language, not the
// system's (which is English, or C, on most servers).
TEST(FileDialog, detailViewShowsSizesTypesAndDatesInChinese)
{
    const ChineseApplication chinese;
    if (!chinese.translated())
        GTEST_SKIP() << "Qt's Chinese translations (qt6-translations-l10n) are not installed";
    QTemporaryDir dir;
    writeFile(dir.filePath(u"小.xls"_s), 100);
    writeFile(dir.filePath(u"大.xlsx"_s), 3000);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"二月"_s));
    const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 3));
    for (const QString &name : {u"小.xls"_s, u"大.xlsx"_s}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file must be open for its time to be set; a fixed stamp makes the date column
        // predictable.
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    QList<QStringList> rows;
    bool loaded = false;
    ScopedModalRun run([&](QDialog &d) {
        auto &dialog = static_cast<QFileDialog &>(d);
        dialog.show();
        loaded = WaitForFolder(dialog, dir.path());
        EXPECT_EQ(dialog.viewMode(), QFileDialog::Detail);
        // Column 2 is the type. The details may arrive after the names, so the rows are read only
        // once this one is filled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !DetailRow(dialog, u"大.xlsx"_s).value(2).isEmpty(); }, 60000));
        for (const QString &name : {u"小.xls"_s, u"大.xlsx"_s, u"二月"_s})
            rows.append(DetailRow(dialog, name));
        return int(QDialog::Rejected);
    });
    FileDialogRequest request;
    request.filter = kImportFilter;
    request.initialFile = dir.path() + u"/"_s;
    bwFileDialog(request);

    EXPECT_TRUE(loaded);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{u"小.xls"_s, u"100 字节"_s, u"Excel 电子表格"_s, u"2024/3/5 14:03"_s}));
    // 3000 bytes divided by 1024 is 2.9297, shown as 2.93 kB.
    EXPECT_EQ(rows[1], (QStringList{u"大.xlsx"_s, u"2.93 kB"_s, u"Excel 2007 电子表格"_s, u"2024/3/5 14:03"_s}));
    EXPECT_EQ(rows[2].value(2), u"文件夹"_s);
    EXPECT_EQ(rows[2].value(1), QString());
}

TEST(FileDialog, hostFiltersBecomeQtFiltersWithTheirPatterns)
{
    // Qt takes the patterns from the parentheses at the end, so ASCII parentheses in the caption
    // come out full-width, and the patterns are parted by spaces instead of ";".
    EXPECT_EQ(QtNameFilters(kImportFilter), QStringList{u"Excel文件（*.xls,*.xlsx） (*.xls *.xlsx)"_s});
    EXPECT_EQ(QtNameFilters(kExportFilter),
              (QStringList{u"Excel 工作簿97-2003（*.xls） (*.xls)"_s, u"Excel 工作簿（*.xlsx） (*.xlsx)"_s}));
    EXPECT_EQ(QtNameFilters(u"所有文件|*.*"_s), QStringList{u"所有文件 (*.*)"_s});
    EXPECT_EQ(QtNameFilters(QString()), QStringList());
}

TEST(FileDialog, openDialogListsOnlyTheFilesItsFilterNames)
{
    QTemporaryDir dir;
    touch(dir.filePath(u"一月.xls"_s));
    touch(dir.filePath(u"二月.xlsx"_s));
    touch(dir.filePath(u"说明.txt"_s));

    QStringList listed;
    QString title;
    ScopedModalRun run([&](QDialog &d) {
        auto &dialog = static_cast<QFileDialog &>(d);
        title = dialog.windowTitle();
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        // Waits for at least two names rather than exactly two, so a text file that slipped
        // through the filter is caught by the comparison below.
        EXPECT_TRUE(QTest::qWaitFor([&] { return listedNames(dialog).size() >= 2; }, 60000));
        listed = listedNames(dialog);
        dialog.selectFile(dir.filePath(u"二月.xlsx"_s));
        d.accept();
        return d.result();
    });
    FileDialogRequest request;
    request.title = u"选择导入的承分销数据文件"_s;
    request.filter = kImportFilter;
    request.initialFile = dir.path() + u"/"_s;
    const FileDialogAnswer answer = bwFileDialog(request);

    EXPECT_EQ(run.runs(), 1);
    EXPECT_EQ(title, u"选择导入的承分销数据文件"_s);
    EXPECT_EQ(listed, (QStringList{u"一月.xls"_s, u"二月.xlsx"_s}));
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.fileName, dir.filePath(u"二月.xlsx"_s));
    // Filter numbers in the answer start at 1.
    EXPECT_EQ(answer.filterIndex, 1);
}

TEST(FileDialog, savedNameTakesTheSuffixOfTheChosenFilter)
{
    QTemporaryDir dir;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = u"导出Excel"_s;
    request.filter = kExportFilter;
    request.defaultExtension = u"xls"_s;
    request.initialFile = dir.filePath(u"承分销业务"_s);
    request.confirmOverwrite = true;

    QFileDialog dialog;
    // Configured without being run, so the starting state can be read directly: the first filter
    // is selected and its suffix is the default.
    ConfigureFileDialog(dialog, request);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.selectedNameFilter(), u"Excel 工作簿97-2003（*.xls） (*.xls)"_s);
    EXPECT_EQ(dialog.defaultSuffix(), u"xls"_s);
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());

    // Choosing the second filter in the dialog changes the suffix with it.
    dialog.selectNameFilter(u"Excel 工作簿（*.xlsx） (*.xlsx)"_s);
    // Selecting a filter from code does not emit this signal as a user's choice does, so the test
    // emits it to set off the change of suffix.
    emit dialog.filterSelected(u"Excel 工作簿（*.xlsx） (*.xlsx)"_s);
    EXPECT_EQ(dialog.defaultSuffix(), u"xlsx"_s);

    // The real dialog's answer carries the name with that suffix and the filter chosen.
    ScopedModalRun run([&](QDialog &d) {
        auto &shown = static_cast<QFileDialog &>(d);
        shown.selectNameFilter(u"Excel 工作簿（*.xlsx） (*.xlsx)"_s);
        emit shown.filterSelected(u"Excel 工作簿（*.xlsx） (*.xlsx)"_s);
        // The name is typed without a suffix; accepting adds the current default, so "三月" is
        // answered as "三月.xlsx".
        shown.findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(u"三月"_s);
        d.accept();
        return d.result();
    });
    const FileDialogAnswer answer = bwFileDialog(request);
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.fileName, dir.filePath(u"三月.xlsx"_s));
    EXPECT_EQ(answer.filterIndex, 2);
}

// The first call takes the queued file with filter 1; the second finds the queue empty and gets
// the answer of a cancelled dialog. Both requests are recorded, answered or not.
TEST(FileDialog, recorderAnswersQueuedChoicesThenCancels)
{
    FileDialogRecorder recorder;
    recorder.queueFile(u"/tmp/a.xls"_s);
    FileDialogRequest request;
    request.title = u"甲"_s;
    EXPECT_EQ(bwFileDialog(request), (FileDialogAnswer{true, u"/tmp/a.xls"_s, 1}));
    request.title = u"乙"_s;
    EXPECT_EQ(bwFileDialog(request), FileDialogAnswer{});
    ASSERT_EQ(recorder.requests().size(), 2);
    EXPECT_EQ(recorder.requests()[0].title, u"甲"_s);
    EXPECT_EQ(recorder.requests()[1].title, u"乙"_s);
}
