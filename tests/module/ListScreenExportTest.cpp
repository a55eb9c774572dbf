/*
 * Drives the underwriting list screen's export and print buttons and checks both their set-up and
 * what a click produces. The fixture finds each action by its object name on the form; the tests
 * then read its properties, the workbook written into a temporary folder, or the title of the
 * preview dialog. Message boxes, file dialogs and modal runs are intercepted by objects that must
 * exist before the click. Most expected cells are derived from the form's own grid, dataset and
 * ReportFilters property, so the checks follow the demo data instead of fixed figures.
 */
#include "UnderwriteFormFixture.h"

#include "EntryColumns.h"
#include "ExternalReaders.h"

#include "DataSet.h"
#include "Decimal.h"
#include "TAction.h"
#include "TActionLink.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TbwComboBoxValue.h"
#include "bwExecModal.h"
#include "bwFileDialog.h"
#include "bwMsgBox.h"
#include "Base_ListFrame.h"
#include "bwExportUtils_NEW.h"
#include "ziVoduzuzazaDaradForm.h"

#include "ui_ziVoduzuzazaDaradForm.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ListScreenExport : public UnderwriteFormFixture
{
protected:
    static TRepExportExcel *exportAction(TUnderwriteTradeForm &form)
    {
        // Searches direct children only, so an action parented to anything but the form itself
        // comes back as null and fails the ASSERT_NE checks in the first test.
        return form.findChild<TRepExportExcel *>(u"actExportExcel"_s, Qt::FindDirectChildrenOnly);
    }
    static TRepPrintAction *printAction(TUnderwriteTradeForm &form)
    {
        return form.findChild<TRepPrintAction *>(u"actReportPrint"_s, Qt::FindDirectChildrenOnly);
    }
};

// 导出 and 打印 on their buttons, set up as the list screen sets them.
TEST_F(ListScreenExport, buttonsCarryTheExportAndPrintActions)
{
    TUnderwriteTradeForm form;
    TRepExportExcel *excel = exportAction(form);
    TRepPrintAction *print = printAction(form);
    ASSERT_NE(excel, nullptr);
    ASSERT_NE(print, nullptr);
    // Runs the actions' update pass before any button is read, so the checks see the state after
    // it.
    TAction::UpdateActions();

    QToolButton *btnExcel = form.ui()->btnExcel;
    QToolButton *btnPrint = form.ui()->btnPrint;
    // The button keeps its short text while its action carries the longer caption, so the two are
    // checked apart; the tooltip, in contrast, equals the action's hint.
    EXPECT_EQ(btnExcel->text(), u"导出"_s);
    EXPECT_EQ(excel->Caption(), u"导出Excel"_s);
    EXPECT_EQ(excel->Hint(), u"导出到Excel"_s);
    EXPECT_EQ(btnExcel->toolTip(), u"导出到Excel"_s);
    EXPECT_EQ(excel->ImageIndex(), 22);
    EXPECT_FALSE(btnExcel->icon().isNull());
    EXPECT_TRUE(excel->SaveFileDlg());
    EXPECT_EQ(excel->ReportTitle(), u"承分销业务"_s);
    EXPECT_TRUE(excel->ShowTitle());
    EXPECT_EQ(excel->DefaultFile(), QString());
    EXPECT_EQ(TActionLink::of(btnExcel)->Action(), excel);

    EXPECT_EQ(btnPrint->text(), u"打印"_s);
    EXPECT_EQ(print->Caption(), u"打印"_s);
    EXPECT_EQ(print->Hint(), u"打印"_s);
    EXPECT_EQ(print->ImageIndex(), 0);
    EXPECT_EQ(print->ReportTitle(), u"承分销业务"_s);
    EXPECT_TRUE(print->ShowTitle());
    EXPECT_FALSE(print->AutoFitColsWidth());
    EXPECT_FALSE(print->PagesInfo().isValid());
    EXPECT_EQ(print->PageFootControlName(), QString());
    EXPECT_EQ(TActionLink::of(btnPrint)->Action(), print);

    TDBGridEh *grid = form.ListFrameUnderwriteTrade()->DBGridEh1;
    // Compares pointers: both actions must report on the very grid inside the list frame, the one
    // the export test reads its expected cells from.
    EXPECT_EQ(excel->ReportView(), grid);
    EXPECT_EQ(print->ReportView(), grid);
    EXPECT_EQ(excel->ActionList(), nullptr);
    EXPECT_EQ(print->ActionList(), nullptr);
}

// 导出 asks for the file and writes the list as the screen shows it, under the title
// and the screen's filters.
TEST_F(ListScreenExport, exportWritesTheListAsShown)
{
    QTemporaryDir dir;
    TUnderwriteTradeForm form;
    DataSet &data = *form.adoUnderwriteTrade();
    ASSERT_TRUE(data.active());
    // Without records the row loop below would pass without comparing a single cell.
    ASSERT_GT(data.recordCount(), 0) << "the demo book lists entries in the default range";
    MsgBoxRecorder messages;
    FileDialogRecorder dialogs;
    const QString file = dir.filePath(u"承分销业务.xlsx"_s);
    // The answer has to be queued before the click, because the file dialog is requested while the
    // click is being handled.
    dialogs.queueAnswer({true, file, 2});

    form.ui()->btnExcel->click();
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.calls().value(0).text.toStdString();
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests()[0].title, u"导出Excel"_s);

    ReadSheet sheet;
    // A non-empty reason means the workbook could not be read back here, so the test is skipped.
    // The checks on the messages and the dialog have already run by then.
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    // Rows and columns count from 0: row 0 holds the title, row 1 the filters joined by four
    // blanks, row 2 the captions, and the records start at row 3.
    EXPECT_EQ(sheet.at(0, 0)->value.toString(), u"承分销业务"_s);
    const QStringList filters = form.property("ReportFilters").toStringList();
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(filters[0], u"账套："_s + form.cbZT()->currentText());
    EXPECT_TRUE(filters[1].startsWith(u"日期："_s));
    EXPECT_EQ(filters[2], u"证券代码：全部"_s);
    EXPECT_EQ(sheet.at(1, 0)->value.toString(), filters.join(u"    "_s));

    const TDBGridColumnsEh &columns = form.ListFrameUnderwriteTrade()->DBGridEh1->Columns();
    // The grid must show as many columns as the shared table defines; the loops below then compare
    // each of them.
    ASSERT_EQ(columns.Count(), qsizetype(std::size(EntryColumns::kListColumns)));
    const RecordsetPtr rs = data.recordset();
    for (int c = 0; c < columns.Count(); ++c)
        EXPECT_EQ(sheet.at(2, c)->value.toString(), columns.Items(c)->Title()->Caption());
    for (int r = 0; r < rs->recordCount(); ++r) {
        const Bookmark row = rs->rowAt(r);
        for (int c = 0; c < columns.Count(); ++c) {
            const TColumnEh *column = columns.Items(c);
            const QString shown = column->DisplayTextAt(row);
            const SheetCell *cell = sheet.at(3 + r, c);
            // A value the list shows as blank must leave no cell at all, not a cell with empty
            // text. The continue also keeps the null cell from being dereferenced below.
            if (shown.isEmpty()) {
                EXPECT_EQ(cell, nullptr) << r << "," << c;
                continue;
            }
            ASSERT_NE(cell, nullptr) << r << "," << c;
            const QString field = column->FieldName();
            // The expected cell type follows from the field name. A date is read back with its
            // midnight time, so a shown 2024-03-01 is expected as 2024-03-01 00:00:00.
            if (field == u"d_rq") {
                EXPECT_EQ(cell->type, u"date"_s);
                EXPECT_EQ(cell->value.toString(), shown + u" 00:00:00"_s);
            } else if (field.startsWith(u"en_") || field == u"l_sl") {
                EXPECT_EQ(cell->type, u"number"_s) << field.toStdString();
                // Compared with the record's own number and not with the shown text, since the
                // display format may round or group digits.
                EXPECT_EQ(cell->value.toDouble(),
                          column->field()->dataSet()->recordset()->numberAt(row, column->field()->column()));
                // A quantity has no format in the list: the sheet's shows its own decimals.
                const Decimal exact = column->field()->dataSet()->recordset()->decimalAt(row, column->field()->column());
                // A negative exponent is the number of decimals: -3 gives 3 and the format 0.000,
                // while 0 or above gives plain 0. Fields starting with en_ share one fixed format,
                // whatever their digits.
                const int decimals = exact.exponent() < 0 ? -exact.exponent() : 0;
                EXPECT_EQ(cell->format, field.startsWith(u"en_") ? u"#,##0.00##"_s
                                        : decimals == 0     ? u"0"_s
                                                            : u"0."_s + QString(decimals, u'0'));
            } else {
                EXPECT_EQ(cell->type, u"text"_s) << field.toStdString();
                EXPECT_EQ(cell->value.toString(), shown) << field.toStdString();
            }
        }
    }
    // The 合计 line: the count, the exact sums of the amounts and fees.
    const int total = 3 + int(rs->recordCount());
    // The total follows the last record directly: with 5 records, rows 3 to 7 hold them and row 8
    // holds the total.
    ASSERT_NE(sheet.at(total, 0), nullptr);
    EXPECT_EQ(sheet.at(total, 0)->value.toString(), u"合计（%1条）"_s.arg(rs->recordCount()));
    for (const char16_t *name : {u"en_je", u"en_fy"}) {
        const int column = data.fieldByName(name)->column();
        // The sheet follows the grid's column order, which need not match the dataset's column
        // index, so the position is looked up by field name. A result of -1 means that the list
        // does not show the field.
        const int at = [&] {
            for (int c = 0; c < columns.Count(); ++c) {
                if (columns.Items(c)->FieldName() == QStringView(name))
                    return c;
            }
            return -1;
        }();
        // Added up in Decimal so that no binary rounding builds up; the sheet's double is turned
        // back into a Decimal before the two are compared.
        Decimal sum;
        for (int r = 0; r < rs->recordCount(); ++r)
            sum = *Decimal::sum(sum, rs->decimalAt(rs->rowAt(r), column));
        ASSERT_NE(sheet.at(total, at), nullptr);
        EXPECT_EQ(Decimal::fromDouble(sheet.at(total, at)->value.toDouble()), sum) << sum.toString().toStdString();
    }
    EXPECT_EQ(sheet.at(total + 1, 0), nullptr);
    // The three frozen rows are the title, the filters and the captions.
    EXPECT_EQ(sheet.frozenRows, 3);
    EXPECT_EQ(sheet.frozenColumns, 3) << "日期, 证券代码 and 证券名称 stay in view";
}

// The filters follow the screen's controls.
TEST_F(ListScreenExport, filtersFollowTheChosenSecurity)
{
    TUnderwriteTradeForm form;
    TbwComboBoxValue *security = form.cbZqdm();
    // Values().first() needs at least one entry, so an empty list stops the test here.
    ASSERT_GT(security->Values().size(), 0);
    security->setValue(security->Values().first());
    const QStringList filters = form.property("ReportFilters").toStringList();
    // simplified() folds each run of blanks into one, so a combo text with padding after the code
    // appears in the filter with a single blank.
    EXPECT_EQ(filters.value(2), u"证券代码："_s + security->Text().simplified());
    EXPECT_EQ(filters.value(1), u"日期："_s + form.dtpBegin()->Date().date().toString(u"yyyy-MM-dd"_s) + u" 至 "_s
                                    + form.dtpEnd()->Date().date().toString(u"yyyy-MM-dd"_s));
}

// 打印 opens the preview of the list; closing it shows nothing.
TEST_F(ListScreenExport, printOpensThePreview)
{
    TUnderwriteTradeForm form;
    MsgBoxRecorder messages;
    QString title;
    // The callback receives the preview dialog, notes its title and answers Rejected, as closing
    // it would. It writes to title by reference, so title is declared first and outlives the run.
    ScopedModalRun run([&](QDialog &dialog) {
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    form.ui()->btnPrint->click();
    EXPECT_EQ(run.runs(), 1);
    EXPECT_EQ(title, u"打印预览 - 承分销业务"_s);
    EXPECT_TRUE(messages.calls().isEmpty());
}

} // namespace
