/*
 * Shows the change history of one entry in a modal dialog with a grid and an Excel export. The
 * constructor builds the chain from data set through data source to grid, but loads nothing;
 * Reload fetches the history and fills the data set. ShowUnderwriteHistory runs the two in that
 * order and opens the window only if the read succeeded.
 */
#include "UnderwriteHistoryForm.h"

#include "ui_UnderwriteHistoryForm.h"

#include "BussinessMethod.h"
#include "DataSet.h"
#include "FormScaling.h"
#include "HandleException.h"
#include "TActionLink.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "Variant.h"
#include "XmlToRecordSet.h"
#include "bwExecModal.h"
#include "bwExportUtils_NEW.h"
#include "bwMsgBox.h"

#include <QApplication>

using namespace Qt::StringLiterals;
namespace Rules = UnderwriteHistoryRules;

namespace {

struct GridColumn
{
    const char16_t *field;
    const char16_t *title;
    // Unscaled pixels; the constructor passes them through ScaledPixels.
    int width;
};

// The columns of the rows DisplayRows gives.
constexpr GridColumn kColumns[] = {
    {u"vc_time", u"时间", 150},  {u"vc_user", u"用户", 80},   {u"vc_action", u"操作", 70}, {u"vc_batch", u"导入批次", 70},
    {u"vc_field", u"项目", 90}, {u"vc_old", u"原值", 160}, {u"vc_new", u"新值", 160},
};

} // namespace

TUnderwriteHistoryForm::TUnderwriteHistoryForm(const QString &book, const QVariant &entry,
                                               Rules::FieldDisplay display, QWidget *owner)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::UnderwriteHistoryForm>())
    , m_book(book)
    , m_entry(QString::number(Variant::toInt(entry)))
    , m_display(std::move(display))
    , m_rows(new DataSet(this))
    , m_source(new TDataSource(this))
    , m_grid(nullptr)
    , m_export(nullptr)
{
    // This must come first, as it creates the labels, buttons and layout that the lines below use.
    m_ui->setupUi(this);
    setWindowTitle(Rules::WindowTitle(m_entry));
    m_ui->lblEntry->setText(u"账套%1  承分销业务条目%2"_s.arg(m_book, m_entry));
    m_source->setDataSet(m_rows);
    m_grid = new TDBGridEh(this);
    m_grid->setObjectName(u"gridHistory"_s);
    m_grid->setDataSource(m_source);
    m_ui->FormLayout->addWidget(m_grid, 1);
    for (const GridColumn &c : kColumns) {
        TColumnEh *column = m_grid->Columns().Add();
        column->setFieldName(QString::fromUtf16(c.field));
        column->Title()->setCaption(QString::fromUtf16(c.title));
        column->Title()->setAlignment(Qt::AlignCenter);
        column->setWidth(ScaledPixels(this, c.width));
    }
    ScaleFormResource(this, ScreenScale(this));

    m_export = new TRepExportExcel(this);
    m_export->setObjectName(u"actExportExcel"_s);
    m_export->setCaption(u"导出"_s);
    m_export->setHint(u"导出到Excel"_s);
    m_export->setSaveFileDlg(true);
    m_export->setReportTitle(u"修改记录"_s);
    m_export->setShowTitle(true);
    // The export works on this grid, so the grid has to exist by now.
    m_export->setReportView(m_grid);
    TActionLink::bind(m_ui->btnExcel, m_export);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Push buttons in a dialog are auto-default, so without this Enter could press the close
    // button.
    m_ui->btnClose->setAutoDefault(false);
}

// Defined here, where the Ui class is complete, because the unique_ptr needs the full type to
// delete it.
TUnderwriteHistoryForm::~TUnderwriteHistoryForm() = default;

bool TUnderwriteHistoryForm::Reload()
{
    QVariant result;
    QString errorText;
    // A negative answer means failure; its text is shown only if there is one.
    if (BussinessMethod(u"UnderwriteTrade_History"_s, Rules::HistoryParams(m_book, m_entry), result, errorText) < 0) {
        if (!errorText.isEmpty())
            bwMsgBox(errorText, Rules::FailedTitle(), MsgBoxFlag::IconWarning);
        return false;
    }
    RecordsetPtr history;
    XmlToRecordSet(result, history);
    // An answer that yields no recordset also counts as failure, but without a message.
    if (!history)
        return false;
    // The rows are replaced only after a successful read, so a failed reload leaves the earlier
    // ones in the grid.
    m_rows->setRecordset(Rules::DisplayRows(*history, m_display));
    return true;
}

QStringList TUnderwriteHistoryForm::ReportFilters() const
{
    return {u"账套："_s + m_book, u"承分销业务条目："_s + m_entry};
}

void ShowUnderwriteHistory(const QString &book, const QVariant &entry, const Rules::FieldDisplay &display)
{
    // Tested before the form is built, because the constructor turns the entry into a number and a
    // Null would no longer be recognisable there.
    if (Variant::isNull(entry))
        return;
    // The form lives on the stack, and its child objects are destroyed with it when this function
    // returns.
    TUnderwriteHistoryForm form(book, entry, display, QApplication::activeWindow());
    if (form.Reload())
        bwExecModal(form);
}
