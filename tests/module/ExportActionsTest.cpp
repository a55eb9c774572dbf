/*
 * Runs the Excel export and print actions against a report library whose answer and error text the
 * test sets through a shared script object. SetUp points the library lookup at a folder, fetches
 * the script from the library found there and resets it, so this has to come before a test touches
 * the script. A test then configures an action and executes it. It compares the calls the library
 * recorded with the message boxes and file dialogs caught by the two recorders. The parameterised
 * suites walk through the failure messages and the combinations of dialog settings, and the last
 * tests cover the real Qt dialog and the published properties.
 */
#include "bwExportUtils_NEW.h"

#include "BwReportScript.h"

#include "GetLibProcAddress.h"
#include "bwExecModal.h"
#include "bwFileDialog.h"
#include "bwMsgBox.h"
#include "CaseName.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMetaProperty>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Captions and patterns alternate between the bars, so these four parts make two filters. The
// request counts them from 1: index 1 is *.xls and index 2 is *.xlsx.
const QString kFilter = u"Excel 工作簿97-2003（*.xls）|*.xls|Excel 工作簿（*.xlsx）|*.xlsx"_s;

// Where the library is looked up.
enum class Library { Scripted, Lacking, Missing };

// The actions over a scripted report library; every message box and file dialog recorded.
class ExportActionsTest : public ::testing::Test
{
protected:
    // A failed ASSERT in here ends the set-up and keeps the test body from running, so a body can
    // use the script pointer without checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder has to be chosen before the lookup below, which searches wherever the last
        // use() pointed.
        use(Library::Scripted);
        const auto scriptFunction = GetLibProcAddressAs<BwReportScriptFunction>(u"bwReport.dll"_s, u"bwReportScript"_s);
        // Stops before the call in the next step, which would otherwise go through a null function
        // pointer.
        ASSERT_NE(scriptFunction, nullptr) << "the scripted bwReport.so is missing";
        // The fixture does not own this object. It outlives a single test, so its calls, answer
        // and error text are overwritten with a default script before the body starts.
        script = scriptFunction();
        *script = BwReportScript();
    }

    // The folder is set through a free function and outlives the fixture, so it is reset here and
    // a choice of Lacking or Missing cannot reach the next test.
    void TearDown() override { SetHostLibraryFolder(QString()); }

    // Can be called again in the middle of a test: actions look their function up at each run, so
    // the next Execute() already meets the newly chosen library.
    void use(Library library)
    {
        switch (library) {
        case Library::Scripted: SetHostLibraryFolder(QStringLiteral(BW_STUB_FOLDER)); break;
        case Library::Lacking: SetHostLibraryFolder(QStringLiteral(BW_LACKING_FOLDER)); break;
        // The temporary directory holds no library at all, whereas the Lacking folder has one
        // without the wanted functions. The actions report both in the same words.
        case Library::Missing: SetHostLibraryFolder(dir.path()); break;
        }
    }

    // Removed with its contents when the fixture is destroyed, so files made by a test need no
    // clean-up.
    QTemporaryDir dir;
    BwReportScript *script = nullptr;
    // A plain widget is enough as the report view, since the tests only compare its address.
    QWidget grid;
    MsgBoxRecorder messages;
    FileDialogRecorder dialogs;
};

// One row of the failure table: what the action meets and the message it shows.
struct FailureCase
{
    const char *name;
    // Picks the class under test: true builds a TRepPrintAction, false a TRepExportExcel.
    bool print;
    bool viewSet;
    Library library;
    // What the library returns. It has no effect in rows where the run stops before the library is
    // called.
    bool answer;
    // The reason the library hands back; when the answer is false it becomes the text of the
    // message box.
    QString errorText;
    // The expected boxes as text, title and a number. In this table the number is 16 when the run
    // stops before the library and 48 when the library answered false.
    QList<MsgBoxCall> shown;
    // 1 once the function was found and called, whatever it answered, otherwise 0.
    int libraryCalls;
};

class ExportActionFailures : public ExportActionsTest, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(ExportActionFailures, showTheMessageOfTheFailureTable)
{
    const FailureCase &c = GetParam();
    use(c.library);
    script->answer = c.answer;
    script->errorText = c.errorText;
    QObject owner;
    // Declared after its owner and therefore destroyed first. A QObject that is deleted leaves its
    // parent's list of children, so the owner does not delete the action a second time.
    std::unique_ptr<TRepExportAction> action;
    if (c.print) {
        action = std::make_unique<TRepPrintAction>(&owner);
    } else {
        auto excel = std::make_unique<TRepExportExcel>(&owner);
        // With a default file and SaveFileDlg left at false the export goes straight to the
        // library, which is why no dialog request is expected in any row. It is set here because
        // the base pointer is used from the next step on.
        excel->setDefaultFile(dir.filePath(u"list.xls"_s));
        action = std::move(excel);
    }
    if (c.viewSet)
        action->setReportView(&grid);
    // Raised by hand so that the last check can tell a run that cleared the flag from one that
    // left it alone.
    action->SetReportFlag();

    // Execute() answers true even when the action shows a failure, so its result does not say
    // whether the report was made.
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(messages.calls(), c.shown);
    EXPECT_EQ(script->calls.size(), c.libraryCalls);
    EXPECT_TRUE(dialogs.requests().isEmpty());
    // With a view the flag is cleared even if the library is missing or refuses; without a view
    // the run stops earlier and the flag stays set.
    EXPECT_EQ(action->ReportFlag(), !c.viewSet) << "a report that runs clears the flag";
}

// One text serves both the missing library and the library without the function; only the function
// name differs from the print text below.
const QString kExportMissing = u"无法载入动态库bwReport.dll中的ReportToExcel函数"_s;
const QString kPrintMissing = u"无法载入动态库bwReport.dll中的ReportPrint函数"_s;

// After the name, a row gives print, viewSet, library, answer, errorText, the boxes and the number
// of calls. In export_fails the library is reached once and answers false with a reason, so that
// reason appears under the export title with 48. A refusal without a reason still shows one box,
// and a true answer shows none.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportActionFailures,
    ::testing::Values(
        FailureCase{"export_without_view",
                    false,
                    false,
                    Library::Scripted,
                    true,
                    {},
                    {{u"TRepExportExcel:未对ReportView赋值，程序调用失败。"_s, u"调用失败"_s, 16}},
                    0},
        FailureCase{"print_without_view",
                    true,
                    false,
                    Library::Scripted,
                    true,
                    {},
                    {{u"TRepPrintAction:未对ReportView赋值，程序调用失败。"_s, u"调用失败"_s, 16}},
                    0},
        FailureCase{"export_library_lacks_function",
                    false,
                    true,
                    Library::Lacking,
                    true,
                    {},
                    {{kExportMissing, u"导出Excel"_s, 16}},
                    0},
        FailureCase{"export_library_missing",
                    false,
                    true,
                    Library::Missing,
                    true,
                    {},
                    {{kExportMissing, u"导出Excel"_s, 16}},
                    0},
        FailureCase{"export_fails",
                    false,
                    true,
                    Library::Scripted,
                    false,
                    u"磁盘已满"_s,
                    {{u"磁盘已满"_s, u"导出Excel"_s, 48}},
                    1},
        FailureCase{"export_fails_without_reason",
                    false,
                    true,
                    Library::Scripted,
                    false,
                    {},
                    {{QString(), u"导出Excel"_s, 48}},
                    1},
        FailureCase{"export_done", false, true, Library::Scripted, true, {}, {}, 1},
        FailureCase{"print_library_lacks_function",
                    true,
                    true,
                    Library::Lacking,
                    true,
                    {},
                    {{kPrintMissing, u"打印"_s, 16}},
                    0},
        FailureCase{
            "print_library_missing", true, true, Library::Missing, true, {}, {{kPrintMissing, u"打印"_s, 16}}, 0},
        FailureCase{"print_fails",
                    true,
                    true,
                    Library::Scripted,
                    false,
                    u"打印机未就绪"_s,
                    {{u"打印机未就绪"_s, u"打印"_s, 48}},
                    1},
        FailureCase{
            "print_fails_without_reason", true, true, Library::Scripted, false, {}, {{QString(), u"打印"_s, 48}}, 1},
        FailureCase{"print_done_or_cancelled", true, true, Library::Scripted, true, {}, {}, 1}),
    caseName);

// What the library is handed: the action itself, the view, the file and an empty text.
TEST_F(ExportActionsTest, libraryGetsTheActionTheViewAndAnEmptyErrorText)
{
    TRepExportExcel excel;
    excel.setReportView(&grid);
    // A default file keeps the export from asking for a name, so the path can be compared with
    // what the library received.
    excel.setDefaultFile(dir.filePath(u"list.xlsx"_s));
    TRepPrintAction print;
    print.setReportView(&grid);
    // The order of these two runs fixes the indexes below: call 0 is the export, call 1 the print.
    excel.Execute();
    print.Execute();
    // Guards the indexing that follows, since reading beyond the recorded list would abort the
    // whole test program.
    ASSERT_EQ(script->calls.size(), 2);
    EXPECT_EQ(script->calls[0].function, u"ReportToExcel"_s);
    EXPECT_EQ(script->calls[0].action, &excel);
    EXPECT_EQ(script->calls[0].view, &grid);
    EXPECT_EQ(script->calls[0].fileName, dir.filePath(u"list.xlsx"_s));
    // The text as it was when the library was entered, before the library could write a reason
    // into it.
    EXPECT_EQ(script->calls[0].errorOnEntry, QString());
    EXPECT_EQ(script->calls[1].function, u"ReportPrint"_s);
    EXPECT_EQ(script->calls[1].action, &print);
    EXPECT_EQ(script->calls[1].view, &grid);
    EXPECT_TRUE(messages.calls().isEmpty());
}

// The function is looked up at every run: a library that goes away is noticed.
TEST_F(ExportActionsTest, functionIsLookedUpAtEveryRun)
{
    TRepPrintAction print;
    print.setReportView(&grid);
    print.Execute();
    // The same action object runs again with only the folder changed. Had it kept the function
    // from the first run, the script would record a second call and no message would appear.
    use(Library::Lacking);
    print.Execute();
    EXPECT_EQ(script->calls.size(), 1);
    EXPECT_EQ(messages.calls(), (QList<MsgBoxCall>{{kPrintMissing, u"打印"_s, 16}}));
}

// A view that is destroyed is no longer set.
TEST_F(ExportActionsTest, destroyedViewReadsAsUnset)
{
    TRepPrintAction print;
    {
        // The inner scope destroys the widget while the action still refers to it; a plain pointer
        // would be left dangling here.
        QWidget gone;
        print.setReportView(&gone);
    }
    EXPECT_EQ(print.ReportView(), nullptr);
    // Takes the same path as an action whose view was never set, so the library is not reached.
    print.Execute();
    EXPECT_EQ(messages.calls(),
              (QList<MsgBoxCall>{{u"TRepPrintAction:未对ReportView赋值，程序调用失败。"_s, u"调用失败"_s, 16}}));
    EXPECT_TRUE(script->calls.isEmpty());
}

// One combination of the two export settings. The dialog is expected when it is asked for or when
// no default file is given, so only a default file without SaveFileDlg goes straight through.
struct DialogCase
{
    const char *name;
    bool saveFileDlg;
    bool defaultFile;
    bool dialogShown;
};

class ExportActionDialog : public ExportActionsTest, public ::testing::WithParamInterface<DialogCase>
{};

// SaveFileDlg and DefaultFile: straight to the default file, or the dialog proposing it.
TEST_P(ExportActionDialog, asksForTheFileUnlessADefaultFileSuffices)
{
    const DialogCase &c = GetParam();
    TRepExportExcel excel;
    excel.setReportView(&grid);
    excel.setSaveFileDlg(c.saveFileDlg);
    const QString defaultFile = c.defaultFile ? dir.filePath(u"默认.xls"_s) : QString();
    excel.setDefaultFile(defaultFile);
    const QString chosen = dir.filePath(u"选择.xlsx"_s);
    // An accepted answer with the second filter is queued for every row. In the row without a
    // dialog it stays unused, and a wrongly opened dialog would show up as the chosen name instead
    // of the default one.
    dialogs.queueAnswer({true, chosen, 2});

    excel.Execute();
    ASSERT_EQ(script->calls.size(), 1);
    EXPECT_TRUE(messages.calls().isEmpty());
    if (!c.dialogShown) {
        EXPECT_TRUE(dialogs.requests().isEmpty());
        EXPECT_EQ(script->calls[0].fileName, defaultFile);
        // No request was made, so there is nothing to compare with the expected one below.
        return;
    }
    FileDialogRequest expected;
    expected.kind = FileDialogRequest::Kind::Save;
    expected.title = u"导出Excel"_s;
    expected.filter = kFilter;
    // Counted from 1, so this is the *.xls filter and agrees with the default extension below.
    expected.filterIndex = 1;
    expected.defaultExtension = u"xls"_s;
    // The default file is proposed to the user, or nothing if none was set.
    expected.initialFile = defaultFile;
    expected.confirmOverwrite = true;
    // The dialog belongs to the report view, not to the action, which is no widget.
    expected.owner = &grid;
    EXPECT_EQ(dialogs.requests(), QList<FileDialogRequest>{expected});
    EXPECT_EQ(script->calls[0].fileName, chosen);
}

INSTANTIATE_TEST_SUITE_P(Combinations, ExportActionDialog,
                         ::testing::Values(DialogCase{"no_dialog_with_default_file", false, true, false},
                                           DialogCase{"dialog_without_default_file", false, false, true},
                                           DialogCase{"dialog_proposes_default_file", true, true, true},
                                           DialogCase{"dialog_when_asked_and_no_file", true, false, true}),
                         caseName);

TEST_F(ExportActionsTest, cancelledDialogStopsWithoutAMessage)
{
    // Neither a default file nor a queued answer: the action has to ask, and the recorder reports
    // the dialog as cancelled.
    TRepExportExcel excel;
    excel.setReportView(&grid);
    excel.Execute();
    EXPECT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(script->calls.isEmpty());
    EXPECT_TRUE(messages.calls().isEmpty());
}

// A read-only file chosen in the dialog is made writable before the library replaces it.
TEST_F(ExportActionsTest, chosenReadOnlyFileIsMadeWritable)
{
    const QString file = dir.filePath(u"只读.xls"_s);
    {
        // The block closes the file before its permissions change and before the export gets it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Leaves the owner without write permission, the state the action has to repair.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup));
    TRepExportExcel excel;
    excel.setReportView(&grid);
    dialogs.queueFile(file);
    excel.Execute();
    ASSERT_EQ(script->calls.size(), 1);
    // These are the permissions the library saw when it was called, so the change has to come
    // before the call. Only the owner's write permission is added: group reading survives and
    // group writing is still off.
    EXPECT_TRUE(script->calls[0].permissions.testFlag(QFile::WriteOwner));
    EXPECT_TRUE(script->calls[0].permissions.testFlag(QFile::ReadGroup)) << "the other permissions stay";
    EXPECT_FALSE(script->calls[0].permissions.testFlag(QFile::WriteGroup));
}

// The real dialog filters by the two formats, the first chosen; a name typed without an
// extension gets the one of the chosen filter.
TEST_F(ExportActionsTest, realDialogFiltersAndAddsTheChosenExtension)
{
    // The returned handler is kept and put back after the run; until then the real QFileDialog is
    // built.
    FileDialogHandler none = setFileDialogHandler(nullptr); // the recorder steps aside
    QStringList filters;
    QString selected;
    QString title;
    // Takes the user's place while the dialog is modal. Titles and filters are copied out because
    // the dialog need not exist after SelectSaveFile() returns.
    ScopedModalRun run([&](QDialog &d) {
        // Relies on the export opening nothing but a QFileDialog; with another dialog class this
        // cast would be invalid.
        auto &dialog = static_cast<QFileDialog &>(d);
        filters = dialog.nameFilters();
        selected = dialog.selectedNameFilter();
        title = dialog.windowTitle();
        dialog.setDirectory(dir.path());
        // The user picks the second filter in the dialog's list of types.
        auto *types = dialog.findChild<QComboBox *>(u"fileTypeCombo"_s);
        // Setting the index from code does not emit activated, which Qt reserves for a user's
        // choice. The signals are therefore emitted by hand so that the dialog reacts to the new
        // filter.
        types->setCurrentIndex(1);
        emit types->activated(1);
        emit types->textActivated(types->itemText(1));
        dialog.findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(u"导出"_s);
        d.accept(); // QFileDialog's own accept(), reached through QDialog
        return d.result();
    });
    TRepExportExcel excel;
    excel.setReportView(&grid);
    QString fileName;
    EXPECT_TRUE(excel.SelectSaveFile(fileName));
    setFileDialogHandler(none);
    EXPECT_EQ(filters, QtNameFilters(kFilter));
    EXPECT_EQ(filters.size(), 2);
    // Read before the second filter was picked, so it shows the filter the dialog opened with.
    EXPECT_EQ(selected, filters.value(0));
    EXPECT_EQ(title, u"导出Excel"_s);
    // The typed name had no extension, and the second filter supplied .xlsx instead of the default
    // xls.
    EXPECT_EQ(fileName.toStdString(), dir.filePath(u"导出.xlsx"_s).toStdString());
}

// The report library reads the settings by name through the property system, in the
// published order.
TEST_F(ExportActionsTest, settingsArePublishedUnderTheirNamesInOrder)
{
    // Lists the properties that come after those of TAction. Qt numbers inherited properties first
    // and then a class's own in order of declaration, so reordering declarations changes this
    // list.
    const auto own = [](const QMetaObject &meta) {
        QStringList names;
        for (int i = TAction::staticMetaObject.propertyCount(); i < meta.propertyCount(); ++i)
            names.append(QString::fromLatin1(meta.property(i).name()));
        return names;
    };
    EXPECT_EQ(own(TRepExportExcel::staticMetaObject),
              (QStringList{u"ReportView"_s, u"DefaultFile"_s, u"SaveFileDlg"_s, u"ReportTitle"_s, u"ShowTitle"_s}));
    EXPECT_EQ(own(TRepPrintAction::staticMetaObject),
              (QStringList{u"ReportView"_s, u"ReportTitle"_s, u"ShowTitle"_s, u"AutoFitColsWidth"_s, u"PagesInfo"_s,
                           u"PageFootControlName"_s}));

    TRepExportExcel excel;
    EXPECT_EQ(excel.Caption(), u"导出Excel"_s);
    EXPECT_EQ(excel.property("DefaultFile").toString(), QString());
    EXPECT_EQ(excel.property("SaveFileDlg").toBool(), false);
    EXPECT_EQ(excel.property("ShowTitle").toBool(), false);
    excel.setReportTitle(u"承分销业务"_s);
    EXPECT_EQ(excel.property("ReportTitle").toString(), u"承分销业务"_s);
    // setProperty() returns true only for a declared property that accepts the value; an unknown
    // name would merely create a dynamic property and return false.
    EXPECT_TRUE(excel.setProperty("ReportView", QVariant::fromValue<QWidget *>(&grid)));
    EXPECT_EQ(excel.ReportView(), &grid);

    TRepPrintAction print;
    EXPECT_EQ(print.Caption(), QString());
    EXPECT_EQ(print.property("AutoFitColsWidth").toBool(), false);
    // PagesInfo appears in the list above, yet reading it gives an invalid variant, so a reader by
    // name has to expect that.
    EXPECT_FALSE(print.property("PagesInfo").isValid());
    EXPECT_EQ(print.property("PageFootControlName").toString(), QString());
    EXPECT_FALSE(print.ReportFlag());
    EXPECT_EQ(QString::fromLatin1(print.metaObject()->className()), u"TRepPrintAction"_s);
}

} // namespace
