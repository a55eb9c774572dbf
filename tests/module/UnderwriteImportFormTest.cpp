// The import through the list form, on the real services over the demo database: the
// file dialog, the question, the messages, the wait window, the cursor and the reload.
#include "UnderwriteFormFixture.h"

#include "BiffWriter.h"

#include "DataError.h"
#include "DataSet.h"
#include "TAction.h"
#include "BussinessMethod.h"
#include "GatewayScript.h"
#include "GatewaySession.h"
#include "ServiceRegistry.h"
#include "Session.h"
#include "TbwComboBook.h"
#include "XmlToRecordSet.h"
#include "TbwvDateTimePicker.h"
#include "bwDateToStr.h"
#include "bwFileDialog.h"
#include "bwMsgBox.h"
#include "bwPubUtils.h"
#include "TestWorkbook.h"
#include "ziVoduzuzazaDaradForm.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlQuery>

#include <map>

using namespace Qt::StringLiterals;

namespace {

const QDate kAccountDay(2020, 6, 30); // before every demo entry
const QString kTitle = u"导入承分销数据"_s;

// Looks through all top-level widgets, hidden ones included, so a wait window that is merely out
// of sight is still found. Null means that there is none at all.
QWidget *waitWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"bwWaitForm"_s)
            return w;
    }
    return nullptr;
}

// The wait window's text, shown or not; empty when there is none.
QString waitText(const QString &label = u"lblText"_s)
{
    // isHidden() asks whether the label itself was hidden, not whether its window is visible. The
    // text can therefore still be read while the wait window makes way for a message box.
    QWidget *window = waitWindow();
    auto *text = window ? window->findChild<QLabel *>(label) : nullptr;
    return text && !text->isHidden() ? text->text() : QString();
}

bool waitShown()
{
    QWidget *window = waitWindow();
    return window && window->isVisible();
}

// overrideCursor() is null when no cursor is set, so it is tested before its shape is read.
bool hourglass()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// What the screen showed at the moment of a message, and the message.
struct Moment
{
    QString text;
    QString caption;
    int flags = 0;
    bool hourglass = false;
    QString waitText;
    bool waitShown = false;
    // Service of the latest gateway call at that moment, empty if there was none. It places a
    // message in the sequence of calls, for example after the check but before the import.
    QString lastService;

    // Compares every member, so an expected Moment pins down the cursor and the wait window along
    // with the text.
    bool operator==(const Moment &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Moment. It makes a failed comparison readable.
void PrintTo(const Moment &m, std::ostream *os)
{
    *os << '{' << m.text.toStdString() << " | " << m.caption.toStdString() << " | " << m.flags
        << (m.hourglass ? " | hourglass" : "") << " | wait: " << m.waitText.toStdString()
        << (m.waitShown ? " (shown)" : "") << " | after: " << m.lastService.toStdString() << '}';
}

// Answers every message box (OK unless queued otherwise) and notes the moment.
class Moments
{
public:
    // The script is kept by reference and read whenever a box appears, so it has to be declared
    // before this object and outlive it.
    explicit Moments(const GatewayScript &script)
        : m_script(script)
    {
        // The handler captures `this`, so the object has to stay where it is until the destructor
        // puts the previous handler back. Recorders of message boxes therefore have to be nested,
        // the last one installed going first.
        m_previous = setMsgBoxHandler([this](const QString &text, const QString &caption, int flags) {
            const QList<GatewayCall> &calls = m_script.calls();
            moments.append({text, caption, flags, hourglass(), waitText(), waitShown(),
                            calls.isEmpty() ? QString() : calls.last().service});
            // Queued answers are used up from the front. After a single queued Cancel, a second
            // question in the same test is already answered with OK.
            return answers.isEmpty() ? MsgBoxAnswer::Ok : answers.takeFirst();
        });
    }
    ~Moments() { setMsgBoxHandler(m_previous); }

    QList<Moment> moments;
    QList<int> answers;

private:
    const GatewayScript &m_script;
    MsgBoxHandler m_previous;
};

QStringList services(const GatewayScript &script)
{
    QStringList names;
    for (const GatewayCall &call : script.calls())
        names << call.service;
    return names;
}

// A complete valid sheet row. `changes` replaces cells by their column counted from 0, up to 14:
// {5, ...} sets the 承分销 column and {14, ...} the memo. The default memo holds quotes and an
// ampersand, so that it has to be escaped in the request.
TestRow entry(const std::map<int, QVariant> &changes = {})
{
    TestRow r = {QDate(2020, 6, 15),
                 QVariant(),
                 u"600000"_s,
                 u"岚屿科技"_s,
                 u"上海"_s,
                 u"主承销商"_s,
                 u"承销缴款"_s,
                 u"上交所"_s,
                 u"见券付款"_s,
                 150000.0,
                 12.5,
                 1000.0,
                 u"岚屿证券股份有限公司"_s,
                 u"B881001001"_s,
                 u"备注 \"甲\" & 乙"_s};
    for (const auto &[column, value] : changes)
        r[column] = value;
    return r;
}

class UnderwriteImportForm : public UnderwriteFormFixture
{
protected:
    void SetUp() override
    {
        UnderwriteFormFixture::SetUp();
        // Comes after the base set-up, which points the host path into the temporary folder, and
        // before a test builds its form, which starts from this date.
        setAccountDate(kAccountDay);
    }
    void TearDown() override
    {
        // Runs after the test body, when its form is gone, so an import path that leaves the
        // cursor or the wait window behind fails here even if the body never looked. The session
        // is closed last.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is back";
        EXPECT_EQ(waitWindow(), nullptr) << "the wait window is closed";
        UnderwriteFormFixture::TearDown();
    }

    // The sheet starts with its title row, so the entry at index i of the list stands in sheet row
    // i + 2: the third entry is row 4 in the messages.
    QString workbook(const QList<TestRow> &rows) { return m_workbooks.write(ImportSheet(rows)); }

    // Gives the first column of the first row, so a query for the newest record has to sort it to
    // the front. Without a row the result is an invalid QVariant.
    static QVariant scalar(const QString &sql)
    {
        QSqlQuery q = CurrentGatewaySession()->prepare(sql);
        Session::exec(q);
        return q.next() ? q.value(0) : QVariant();
    }

    // Counts the table for the whole book, whatever the date, so the number includes demo entries
    // that the list on screen may leave out. Tests compare it with a count taken before.
    static int entries(int book)
    {
        QSqlQuery q = CurrentGatewaySession()->prepare(u"SELECT COUNT(*) FROM underwrite_trades WHERE l_ztbh = ?"_s);
        q.bindValue(0, book);
        Session::exec(q);
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Runs the command as the tool button does.
    static void importOnce(TUnderwriteTradeForm &form)
    {
        // The enabled state is brought up to date before it is checked. A failing ASSERT here
        // leaves just this helper; the calling test goes on.
        form.acImp_Excel()->Update();
        ASSERT_TRUE(form.acImp_Excel()->Enabled());
        EXPECT_TRUE(form.acImp_Excel()->Execute());
    }

    TestWorkbookFolder m_workbooks;
};

// The check asks about the account day, not about the dates in the file, and is sent before the
// file is read. Its date has dashes, unlike the 20200615 form of the items.
const QString kIsImported = u"<Param ztbh=\"1001\" date=\"2020-06-30\"/>"_s;

TEST_F(UnderwriteImportForm, cancellingTheFileDialogChangesNothingAndReloads)
{
    // The form is built before the script, so calls made while it opens do not end up in the
    // recorded sequence.
    TUnderwriteTradeForm form;
    GatewayScript script;
    FileDialogRecorder dialogs;
    Moments boxes(script);
    importOnce(form);

    FileDialogRequest asked;
    asked.kind = FileDialogRequest::Kind::Open;
    asked.title = u"选择导入的承分销数据文件"_s;
    asked.filter = u"Excel文件(*.xls,*.xlsx)|*.xls;*.xlsx"_s;
    EXPECT_EQ(dialogs.requests(), QList<FileDialogRequest>{asked});
    // Qt takes the patterns from the parentheses at the end of a name filter. Those inside the
    // description are therefore turned into full-width ones, and the semicolon between the
    // patterns becomes a space.
    EXPECT_EQ(QtNameFilters(asked.filter), QStringList{u"Excel文件（*.xls,*.xlsx） (*.xls *.xlsx)"_s});
    // The reload follows even a cancelled dialog, while the check of the account day waits until a
    // file has been chosen.
    EXPECT_EQ(services(script), QStringList{u"UnderwriteTrade_List"_s});
    EXPECT_TRUE(boxes.moments.isEmpty());
}

TEST_F(UnderwriteImportForm, importsAGoodFileInOneRequestAndShowsItsEntries)
{
    TUnderwriteTradeForm form;
    const int before = entries(1001);
    // The second row has two dates and becomes two items: 4102 on 2020-06-22 and 4105 on
    // 2020-06-20. Two rows thus give three items. Its empty columns 12 and 13 are sent as -1 and
    // as an empty text.
    const QString file = workbook({entry(), entry({{0, QDate(2020, 6, 20)},
                                                   {1, QDate(2020, 6, 22)},
                                                   {6, u"承销手续费到账"_s},
                                                   {12, QVariant()},
                                                   {13, QVariant()}})});

    GatewayScript script;
    // Looks at the screen while the request is on its way, then lets the service run.
    bool hourglassWhileSending = false;
    QString waitWhileSending;
    QString progressWhileSending;
    script.answer(u"UnderwriteTrade_Import"_s, [&](const QString &params, QVariant &result, QString &errorText) {
        // The screen has to be looked at here, inside the request, because cursor and wait window
        // are restored before importOnce returns. The real service is then run from the handler,
        // so the entries do get stored.
        hourglassWhileSending = hourglass() && waitShown();
        waitWhileSending = waitText();
        progressWhileSending = waitText(u"lblProgress"_s);
        RecordsetPtr rows;
        const int code = ServiceRegistry::standard().run(*CurrentGatewaySession(), u"UnderwriteTrade_Import"_s, params,
                                                         rows, errorText);
        result = QVariant();
        return code;
    });
    FileDialogRecorder dialogs;
    dialogs.queueFile(file);
    Moments boxes(script);
    importOnce(form);

    EXPECT_TRUE(boxes.moments.isEmpty());
    // The order matters: the account day is checked first, then the rows are compared with earlier
    // batches, then one request carries all items, and the list is reloaded last.
    EXPECT_EQ(services(script), (QStringList{u"UnderwriteTrade_IsImported"_s, u"UnderwriteTrade_Batch_List"_s,
                                             u"UnderwriteTrade_Import"_s, u"UnderwriteTrade_List"_s}));
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_IsImported"_s), QList<QString>{kIsImported});
    // The batch records the file's name.
    EXPECT_EQ(
        script.paramsOf(u"UnderwriteTrade_Import"_s),
        QList<QString>{u"<Param ztbh=\"1001\" file=\""_s + QFileInfo(file).fileName()
                       + u"\" >"
                         "<Item date=\"20200615\" zqnm=\"1\" zqdm=\"600000\" zqmc=\"岚屿科技\" sclb=\"1\" cxs=\"1\" "
                         "ywlb=\"4100\" tj=\"1\" jsfs=\"1\" je=\"150000\" fy=\"12.5\" sl=\"1000\" jyds=\"100001\" "
                         "bfzh=\"B881001001\" memo=\"备注 &quot;甲&quot; &amp; 乙\"/>"
                         "<Item date=\"20200622\" zqnm=\"1\" zqdm=\"600000\" zqmc=\"岚屿科技\" sclb=\"1\" cxs=\"1\" "
                         "ywlb=\"4102\" tj=\"1\" jsfs=\"1\" je=\"150000\" fy=\"12.5\" sl=\"1000\" jyds=\"-1\" "
                         "bfzh=\"\" memo=\"备注 &quot;甲&quot; &amp; 乙\"/>"
                         "<Item date=\"20200620\" zqnm=\"1\" zqdm=\"600000\" zqmc=\"岚屿科技\" sclb=\"1\" cxs=\"1\" "
                         "ywlb=\"4105\" tj=\"1\" jsfs=\"1\" je=\"150000\" fy=\"12.5\" sl=\"1000\" jyds=\"-1\" "
                         "bfzh=\"\" memo=\"备注 &quot;甲&quot; &amp; 乙\"/>"
                         "</Param>"_s});
    EXPECT_EQ(scalar(u"SELECT vc_file FROM import_batches ORDER BY L_ID DESC"_s).toString(),
              QFileInfo(file).fileName());
    EXPECT_TRUE(hourglassWhileSending);
    EXPECT_EQ(waitWhileSending, u"导入承分销数据开始，请稍候..."_s);
    // Progress counts sheet rows, so it ends at 2 although three items are sent.
    EXPECT_EQ(progressWhileSending, u"2 / 2 行"_s) << "the rows checked, of the rows in the file";
    EXPECT_EQ(entries(1001), before + 3);
    // The reloaded list shows them, the memo as it was written.
    DataSet &list = *form.adoUnderwriteTrade();
    // The list holds just the three new entries while the table has the demo ones too, whose dates
    // lie after the account day.
    EXPECT_EQ(list.recordCount(), 3);
    // Type 4105 comes from the second row's first date, so finding it also shows that the split
    // entry was stored.
    ASSERT_TRUE(list.locate(u"l_ywlb"_s, 4105, false));
    EXPECT_EQ(list.fieldByName(u"vc_memo")->asString(), u"备注 \"甲\" & 乙"_s);
}

TEST_F(UnderwriteImportForm, alreadyImportedQuestionCancelledSendsNothing)
{
    TUnderwriteTradeForm form;
    {
        FileDialogRecorder dialogs;
        // Puts an entry on the account day itself, which the later check then finds. The block
        // ends before the script starts, so its recorders are gone and its calls are not counted.
        dialogs.queueFile(workbook({entry({{0, kAccountDay}})}));
        MsgBoxRecorder none;
        importOnce(form);
        ASSERT_TRUE(none.calls().isEmpty());
    }
    const int before = entries(1001);

    GatewayScript script;
    FileDialogRecorder dialogs;
    // The changed memo makes these rows differ from the first file's. With the same rows, the
    // question about a repeated file would come up as well once this one is answered with OK.
    dialogs.queueFile(workbook({entry({{0, kAccountDay}, {14, u"第二次"_s}})}));
    Moments boxes(script);
    boxes.answers = {MsgBoxAnswer::Cancel};
    importOnce(form);

    // The wait text is empty because this question comes before the file is read, when no wait
    // window exists yet.
    const Moment question{u"当前日期已经存在承分销数据，确认是否导入？"_s,
                          u"确认导入"_s,
                          289,
                          false,
                          QString(),
                          false,
                          u"UnderwriteTrade_IsImported"_s};
    EXPECT_EQ(boxes.moments, QList<Moment>{question});
    EXPECT_EQ(services(script), (QStringList{u"UnderwriteTrade_IsImported"_s, u"UnderwriteTrade_List"_s}));
    EXPECT_EQ(entries(1001), before);

    // Answered OK, the import goes on.
    script.clear();
    // The queued Cancel has been used up, so the same question now gets OK. The memo differs once
    // more, which keeps the batch comparison from asking.
    boxes.moments.clear();
    dialogs.queueFile(workbook({entry({{0, kAccountDay}, {14, u"第三次"_s}})}));
    importOnce(form);
    EXPECT_EQ(boxes.moments, QList<Moment>{question});
    EXPECT_EQ(services(script), (QStringList{u"UnderwriteTrade_IsImported"_s, u"UnderwriteTrade_Batch_List"_s,
                                             u"UnderwriteTrade_Import"_s, u"UnderwriteTrade_List"_s}));
    EXPECT_EQ(entries(1001), before + 1);
}

TEST_F(UnderwriteImportForm, theSameRowsAgainAreAskedForWithCancelTheDefaultAndARevokedBatchDoesNotCount)
{
    TUnderwriteTradeForm form;
    // Both dates, 06-15 and 06-16, lie before the account day 06-30. The question about the day
    // therefore stays away and just the one about the repeated content can appear.
    const QString file = workbook({entry(), entry({{0, QDate(2020, 6, 16)}})});
    {
        FileDialogRecorder dialogs;
        dialogs.queueFile(file);
        MsgBoxRecorder none;
        importOnce(form);
        ASSERT_TRUE(none.calls().isEmpty());
    }
    const int before = entries(1001);
    // The highest id belongs to the batch imported just above. Its id and time are read back
    // because the question quotes them.
    const QString batch = scalar(u"SELECT MAX(L_ID) FROM import_batches"_s).toString();
    const QString time = scalar(u"SELECT d_imported FROM import_batches WHERE L_ID = "_s + batch).toString();

    // A copy of the file under another name holds the same rows.
    const QString copy = m_dir.filePath(u"六月 副本.xlsx"_s);
    ASSERT_TRUE(QFile::copy(file, copy));
    GatewayScript script;
    FileDialogRecorder dialogs;
    dialogs.queueFile(copy);
    Moments boxes(script);
    boxes.answers = {MsgBoxAnswer::Cancel};
    importOnce(form);
    // This box interrupts the reading of the file: the wait window still exists with its text but
    // is hidden, and the hourglass is lifted. The file named is the one imported first, not the
    // copy chosen now.
    const Moment question{u"该文件的内容已于%1由admin导入（导入批次%2，文件“%3”，2条），是否再次导入？"_s.arg(
                              time, batch, QFileInfo(file).fileName()),
                          u"确认导入"_s,
                          289,
                          false,
                          u"读取承分销数据开始，请稍候..."_s,
                          false,
                          u"UnderwriteTrade_Batch_List"_s};
    EXPECT_EQ(boxes.moments, QList<Moment>{question});
    EXPECT_EQ(services(script), (QStringList{u"UnderwriteTrade_IsImported"_s, u"UnderwriteTrade_Batch_List"_s,
                                             u"UnderwriteTrade_List"_s}));
    EXPECT_EQ(entries(1001), before);

    // Answered OK, the rows are imported again, as a batch of the copy's name.
    boxes.moments.clear();
    dialogs.queueFile(copy);
    importOnce(form);
    // The cancelled attempt left no batch behind, so the question again names the first one.
    EXPECT_EQ(boxes.moments, QList<Moment>{question});
    EXPECT_EQ(entries(1001), before + 2);
    EXPECT_EQ(scalar(u"SELECT vc_file FROM import_batches ORDER BY L_ID DESC"_s).toString(), u"六月 副本.xlsx"_s);

    // With both batches revoked, nothing is asked.
    for (const QString &id : {batch, scalar(u"SELECT MAX(L_ID) FROM import_batches"_s).toString()}) {
        // Both ids were put in the list before the first pass of the loop, so revoking one batch
        // cannot change which one comes next.
        QVariant result;
        QString error;
        ASSERT_EQ(BussinessMethod(u"UnderwriteTrade_Batch_Revoke"_s, u"<Param id=\"%1\"/>"_s.arg(id), result, error), 2)
            << error.toStdString();
    }
    boxes.moments.clear();
    dialogs.queueFile(file);
    importOnce(form);
    EXPECT_TRUE(boxes.moments.isEmpty());
    // With n demo entries, `before` was n + 2 and the copy made it n + 4. Revoking both batches
    // went back to n, and this import gives n + 2 again.
    EXPECT_EQ(entries(1001), before);
}

TEST_F(UnderwriteImportForm, failedAlreadyImportedCheckShowsItsTextAndGoesOn)
{
    TUnderwriteTradeForm form;
    const int before = entries(1001);
    GatewayScript script;
    script.fail(u"UnderwriteTrade_IsImported"_s, u"查询导入记录失败"_s);
    FileDialogRecorder dialogs;
    dialogs.queueFile(workbook({entry()}));
    Moments boxes(script);
    importOnce(form);
    EXPECT_EQ(boxes.moments, (QList<Moment>{{u"查询导入记录失败"_s, u"承分销业务"_s, 48, false, QString(), false,
                                             u"UnderwriteTrade_IsImported"_s}}));
    // The failed check costs a message and nothing more: the entry is stored all the same.
    EXPECT_EQ(entries(1001), before + 1);
}

TEST_F(UnderwriteImportForm, unreadableWorkbookShowsTheReadersTextAndReloads)
{
    TUnderwriteTradeForm form;
    const QString file = m_dir.filePath(u"notes.xlsx"_s);
    {
        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("这不是工作簿\n");
    }
    RecordsetPtr rows;
    QString readerText;
    // The expected text is taken from the reader itself, so the test checks that the form passes
    // it on unchanged without depending on its wording.
    ASSERT_FALSE(LoadExcelFile(u"select * from [$A1:IU65535]"_s, file, false, rows, readerText));
    ASSERT_FALSE(readerText.isEmpty());

    GatewayScript script;
    FileDialogRecorder dialogs;
    dialogs.queueFile(file);
    Moments boxes(script);
    importOnce(form);
    EXPECT_EQ(boxes.moments, (QList<Moment>{{readerText, u"导入数据"_s, 48, false, QString(), false,
                                             u"UnderwriteTrade_IsImported"_s}}));
    EXPECT_EQ(services(script), (QStringList{u"UnderwriteTrade_IsImported"_s, u"UnderwriteTrade_List"_s}));
}

// Entries below row 65535, which the import does not read, would be left out without a
// word: the file is refused with the first such row before anything is sent, whether an
// .xlsx (up to 1,048,576 rows) or an .xls (its last row, 65536).
TEST_F(UnderwriteImportForm, entriesBelowTheRowsItReadsRefuseTheFile)
{
    TUnderwriteTradeForm form;
    const int before = entries(1001);
    // Keys are row indexes from 0: 65535 is sheet row 65536, the first one below the range, and
    // 69999 is row 70000. The rows between them are left out of the maps.
    const std::map<int, TestRow> near{{0, ImportTitleRow()}, {1, entry()}, {65535, entry()}};
    const std::map<int, TestRow> far{{0, ImportTitleRow()}, {1, entry()}, {2, entry()}, {69999, entry()}};
    const QString xlsxNear = m_dir.filePath(u"第65536行.xlsx"_s);
    const QString xlsxFar = m_dir.filePath(u"第70000行.xlsx"_s);
    for (const auto &[file, rows] : {std::pair{xlsxNear, near}, std::pair{xlsxFar, far}}) {
        // The map is sorted, so its last key plus one is the number of rows to write. Indexes
        // without an entry are written as empty rows.
        const int last = rows.rbegin()->first;
        ASSERT_TRUE(WriteTestWorkbook(file, last + 1, [&rows](int r) {
            const auto at = rows.find(r);
            return at == rows.end() ? TestRow() : at->second;
        }));
    }
    const QString xls = m_dir.filePath(u"第65536行.xls"_s);
    // Index 65535 is again sheet row 65536. A date in the first column is enough for the row to
    // count as data.
    ASSERT_TRUE(BiffWriter::writeWorkbook(
        xls, BiffWriter::workbookStream(BiffWriter::cellFormats({}),
                                        {{u"承分销"_s, BiffWriter::label(0, 0, 15, u"发生日期"_s)
                                                           + BiffWriter::label(1, 0, 15, u"2020-06-15"_s)
                                                           + BiffWriter::label(65535, 0, 15, u"2020-06-16"_s)}})));

    for (const auto &[file, row] : {std::pair{xlsxNear, 65536}, std::pair{xlsxFar, 70000}, std::pair{xls, 65536}}) {
        GatewayScript script;
        FileDialogRecorder dialogs;
        dialogs.queueFile(file);
        Moments boxes(script);
        importOnce(form);
        // The message names the first row with data below the range, which is not always 65536:
        // for the second file it is 70000, as everything from 65536 to 69999 is empty.
        const QString text = u"工作表“承分销”第%1行起还有数据，超出了读取的区域A1:IU65535。"
                             "一次只能导入第2行至第65535行，文件没有导入；请把数据分成几个文件分别导入。"_s.arg(row);
        EXPECT_EQ(boxes.moments, (QList<Moment>{{text, u"导入数据"_s, 48, false, QString(), false,
                                                 u"UnderwriteTrade_IsImported"_s}}));
        EXPECT_EQ(services(script), (QStringList{u"UnderwriteTrade_IsImported"_s, u"UnderwriteTrade_List"_s}));
    }
    EXPECT_EQ(entries(1001), before);
}

TEST_F(UnderwriteImportForm, badRowStopsWithItsMessageAndSendsNothing)
{
    TUnderwriteTradeForm form;
    const int before = entries(1001);
    GatewayScript script;
    FileDialogRecorder dialogs;
    // The wrong value is in the third entry, which is sheet row 4.
    dialogs.queueFile(workbook({entry(), entry(), entry({{5, u"承销商"_s}})}));
    Moments boxes(script);
    importOnce(form);
    EXPECT_EQ(boxes.moments,
              (QList<Moment>{{u"第4行[承分销]列不正确，请检查[承分销]列内容"_s, kTitle, 48, false,
                              u"读取承分销数据开始，请稍候..."_s, false, u"UnderwriteTrade_IsImported"_s}}));
    // The rows are checked before they are compared with earlier batches, so a bad one ends the
    // import without that call and the two good rows above it are not sent either.
    EXPECT_EQ(services(script), (QStringList{u"UnderwriteTrade_IsImported"_s, u"UnderwriteTrade_List"_s}));
    EXPECT_EQ(entries(1001), before);
}

TEST_F(UnderwriteImportForm, failureRaisedInARowStopsWithItsOwnText)
{
    TUnderwriteTradeForm form;
    GatewayScript script;
    // A Beijing row asks for its security; an answer that is no rowset raises.
    script.answer(u"Stock_Info_Item"_s, [](const QString &, QVariant &result, QString &) {
        result = QByteArray("<not a rowset/>");
        return 1;
    });
    // Parses the same bytes directly to learn which text is raised. The form has to show that text
    // after the number of the row it was working on.
    RecordsetPtr broken;
    QString raised;
    try {
        XmlToRecordSet(QByteArray("<not a rowset/>"), broken);
    } catch (const DataError &e) {
        raised = e.message();
    }
    // With an empty text the comparison below would prove no more than the row prefix.
    ASSERT_FALSE(raised.isEmpty());
    FileDialogRecorder dialogs;
    dialogs.queueFile(workbook({entry({{2, u"810001"_s}, {3, u"北交定转01"_s}, {4, u"北交所"_s}})}));
    Moments boxes(script);
    importOnce(form);
    EXPECT_EQ(boxes.moments, (QList<Moment>{{u"第2行："_s + raised, kTitle, 48, false,
                                             u"读取承分销数据开始，请稍候..."_s, false, u"Stock_Info_Item"_s}}));
    EXPECT_EQ(services(script),
              (QStringList{u"UnderwriteTrade_IsImported"_s, u"Stock_Info_Item"_s, u"UnderwriteTrade_List"_s}));
}

TEST_F(UnderwriteImportForm, beijingDirectedConvertibleOnAnExchangeStopsOnTheRealService)
{
    TUnderwriteTradeForm form;
    GatewayScript script;
    FileDialogRecorder dialogs;
    // Column 7 keeps the default 上交所, and that channel is what gets refused for this security. The
    // lookup is left to the real service here.
    dialogs.queueFile(workbook({entry({{2, u"810001"_s}, {3, u"北交定转01"_s}, {4, u"北交所"_s}})}));
    Moments boxes(script);
    importOnce(form);
    EXPECT_EQ(boxes.moments, (QList<Moment>{{u"第2行[途径]列不正确，北交所目前只支持网下分销"_s, kTitle, 48, false,
                                             u"读取承分销数据开始，请稍候..."_s, false, u"Stock_Info_Item"_s}}));
    ASSERT_EQ(script.paramsOf(u"Stock_Info_Item"_s).size(), 1);
}

TEST_F(UnderwriteImportForm, messageThatLetsTheImportGoOnMakesWayAndTheWaitComesBack)
{
    TUnderwriteTradeForm form;
    const int before = entries(1001);
    GatewayScript script;
    // Without the lookup the form cannot tell what kind of security this is, so the row passes its
    // own check and the refusal comes later, from the service.
    script.fail(u"Stock_Info_Item"_s, u"证券信息暂不可用"_s);
    bool hourglassWhileSending = false;
    bool waitShownWhileSending = false;
    script.answer(u"UnderwriteTrade_Import"_s, [&](const QString &params, QVariant &result, QString &errorText) {
        // Read during the request, which follows the first message box, so both values show
        // whether the screen was put back after that box.
        hourglassWhileSending = hourglass();
        waitShownWhileSending = waitShown();
        RecordsetPtr rows;
        result = QVariant();
        return ServiceRegistry::standard().run(*CurrentGatewaySession(), u"UnderwriteTrade_Import"_s, params, rows,
                                               errorText);
    });
    FileDialogRecorder dialogs;
    dialogs.queueFile(workbook({entry({{2, u"810001"_s}, {3, u"北交定转01"_s}, {4, u"北交所"_s}}), entry()}));
    Moments boxes(script);
    importOnce(form);
    // The box lies over neither the wait window nor the hourglass ...
    EXPECT_EQ(boxes.moments,
              (QList<Moment>{{u"证券信息暂不可用"_s, u"获取证券信息"_s, 48, false, u"读取承分销数据开始，请稍候..."_s,
                              false, u"Stock_Info_Item"_s},
                             // ... and the service, which knows the security, still refuses its channel.
                             {u"第2行[途径]列不正确：途径不正确，北交所目前只支持网下分销"_s, kTitle, 48, false,
                              u"导入承分销数据开始，请稍候..."_s, false, u"UnderwriteTrade_Import_Check"_s}}));
    // The wait and the hourglass came back for the rest of the import.
    EXPECT_TRUE(hourglassWhileSending);
    EXPECT_TRUE(waitShownWhileSending);
    // The valid second row is not stored either: one refused item stops the whole request.
    EXPECT_EQ(entries(1001), before);
}

TEST_F(UnderwriteImportForm, refusedImportShowsTheServicesTextWithoutTheDoneText)
{
    TUnderwriteTradeForm form;
    GatewayScript script;
    // Just the import is made to fail. The entry is valid, so the check that follows has nothing
    // to report about it.
    script.fail(u"UnderwriteTrade_Import"_s, u"第1条导入数据不正确，未导入任何数据"_s);
    FileDialogRecorder dialogs;
    dialogs.queueFile(workbook({entry()}));
    Moments boxes(script);
    importOnce(form);
    // The check finds no item it refuses: the import's own text is shown.
    EXPECT_EQ(boxes.moments,
              (QList<Moment>{{u"第1条导入数据不正确，未导入任何数据"_s, kTitle, 48, false,
                              u"导入承分销数据开始，请稍候..."_s, false, u"UnderwriteTrade_Import_Check"_s}}));
    // The list is reloaded after a refusal too, as the last call.
    EXPECT_EQ(services(script).last(), u"UnderwriteTrade_List"_s);
}

TEST_F(UnderwriteImportForm, anItemTheServiceRefusesIsNamedByItsSheetRow)
{
    TUnderwriteTradeForm form;
    const int before = entries(1001);
    GatewayScript script;
    FileDialogRecorder dialogs;
    // The row without a date sets the place of an item in the request apart from its place in the
    // sheet: the refused entry has to be named as row 4. Its name has 101 characters, one more
    // than allowed.
    dialogs.queueFile(workbook({entry(), entry({{0, QVariant()}}), entry({{3, QString(101, u'名')}})}));
    Moments boxes(script);
    importOnce(form);
    EXPECT_EQ(boxes.moments,
              (QList<Moment>{{u"第4行[证券名称]列不正确：证券名称不能超过100个字符"_s, kTitle, 48, false,
                              u"导入承分销数据开始，请稍候..."_s, false, u"UnderwriteTrade_Import_Check"_s}}));
    // The check service is asked after the import has been refused, to find out which item was at
    // fault; a successful import goes without it.
    EXPECT_EQ(services(script),
              (QStringList{u"UnderwriteTrade_IsImported"_s, u"UnderwriteTrade_Batch_List"_s,
                           u"UnderwriteTrade_Import"_s, u"UnderwriteTrade_Import_Check"_s, u"UnderwriteTrade_List"_s}));
    EXPECT_EQ(entries(1001), before);
}

TEST_F(UnderwriteImportForm, errorRaisedWhileSendingRestoresTheScreenReloadsAndReachesTheErrorDisplay)
{
    TUnderwriteTradeForm form;
    GatewayScript script;
    script.answer(u"UnderwriteTrade_Import"_s,
                  [](const QString &, QVariant &, QString &) -> int { throw DataError(u"与数据库的连接已断开"_s); });
    // The error is thrown out of the service call instead of being returned as a code, yet
    // Execute() still has to return true in importOnce, so it must not escape from the command.
    FileDialogRecorder dialogs;
    dialogs.queueFile(workbook({entry()}));
    Moments boxes(script);
    importOnce(form);
    // Shown after the reload, with the screen back to normal.
    EXPECT_EQ(boxes.moments, (QList<Moment>{{u"与数据库的连接已断开"_s, QApplication::applicationDisplayName(), 16,
                                             false, QString(), false, u"UnderwriteTrade_List"_s}}));
    // Unlike a refusal, a raised error is not followed by the check of the items; the next call is
    // the reload.
    EXPECT_EQ(services(script), (QStringList{u"UnderwriteTrade_IsImported"_s, u"UnderwriteTrade_Batch_List"_s,
                                             u"UnderwriteTrade_Import"_s, u"UnderwriteTrade_List"_s}));
}

TEST_F(UnderwriteImportForm, titleOnlyWorkbookEndsDoneWithoutAService)
{
    TUnderwriteTradeForm form;
    GatewayScript script;
    FileDialogRecorder dialogs;
    // An empty list leaves a sheet with nothing but its title row.
    dialogs.queueFile(workbook({}));
    Moments boxes(script);
    importOnce(form);
    EXPECT_TRUE(boxes.moments.isEmpty());
    // Without items neither the batch comparison nor the import is called, and no message appears;
    // the list is reloaded all the same.
    EXPECT_EQ(services(script), (QStringList{u"UnderwriteTrade_IsImported"_s, u"UnderwriteTrade_List"_s}));
}

} // namespace
