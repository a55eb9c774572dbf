#include "bwExecModal.h"
#include "bwFileDialog.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kImportFilter = u"Excel文件(*.xls,*.xlsx)|*.xls;*.xlsx"_s;
const QString kExportFilter = u"Excel 工作簿97-2003（*.xls）|*.xls|Excel 工作簿（*.xlsx）|*.xlsx"_s;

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
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names.append(view->model()->index(row, 0, root).data().toString());
    names.sort();
    return names;
}

} // namespace

TEST(FileDialog, hostFiltersBecomeQtFiltersWithTheirPatterns)
{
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return listedNames(dialog).size() >= 2; }, 5000));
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
    ConfigureFileDialog(dialog, request);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.selectedNameFilter(), u"Excel 工作簿97-2003（*.xls） (*.xls)"_s);
    EXPECT_EQ(dialog.defaultSuffix(), u"xls"_s);
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());

    // Choosing the second filter in the dialog changes the suffix with it.
    dialog.selectNameFilter(u"Excel 工作簿（*.xlsx） (*.xlsx)"_s);
    emit dialog.filterSelected(u"Excel 工作簿（*.xlsx） (*.xlsx)"_s);
    EXPECT_EQ(dialog.defaultSuffix(), u"xlsx"_s);

    // The real dialog's answer carries the name with that suffix and the filter chosen.
    ScopedModalRun run([&](QDialog &d) {
        auto &shown = static_cast<QFileDialog &>(d);
        shown.selectNameFilter(u"Excel 工作簿（*.xlsx） (*.xlsx)"_s);
        emit shown.filterSelected(u"Excel 工作簿（*.xlsx） (*.xlsx)"_s);
        shown.findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(u"三月"_s);
        d.accept();
        return d.result();
    });
    const FileDialogAnswer answer = bwFileDialog(request);
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.fileName, dir.filePath(u"三月.xlsx"_s));
    EXPECT_EQ(answer.filterIndex, 2);
}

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
