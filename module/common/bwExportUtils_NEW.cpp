/*
 * Runs the report actions: OnExecute leads to ActionExecute, which checks that a control is set
 * and then calls the virtual ExecuteReport. The overrides look up their function in the report
 * library and pass it the action itself, the control and a text for errors. Failures end in a
 * message box.
 */
#include "bwExportUtils_NEW.h"

#include "GetLibProcAddress.h"
#include "bwFileDialog.h"
#include "bwMsgBox.h"
#include "bwReportDll.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kReportLibrary = u"bwReport.dll"_s;

} // namespace

TRepExportAction::TRepExportAction(QObject *owner)
    : TAction(owner)
{
    OnExecute = [this](QObject *sender) { ActionExecute(sender); };
}

void TRepExportAction::ActionExecute(QObject *)
{
    if (ReportView()) {
        ExecuteReport();
        return;
    }
    // className() gives the name of the concrete action class, so the message tells which action
    // lacks its control.
    bwMsgBox(QString::fromLatin1(metaObject()->className()) + u":未对ReportView赋值，程序调用失败。"_s, u"调用失败"_s,
             MsgBoxFlag::IconError);
}

void TRepExportAction::ExecuteReport()
{
    FReportFlag = false;
}

void TRepExportAction::SetReportFlag()
{
    FReportFlag = true;
}

TRepExportExcel::TRepExportExcel(QObject *owner)
    : TRepExportAction(owner)
{
    setCaption(u"导出Excel"_s);
}

void TRepExportExcel::ExecuteReport()
{
    // The base call clears ReportFlag before the library receives the action.
    TRepExportAction::ExecuteReport();
    QString fileName = DefaultFile();
    // The dialog appears when asked for or when there is no default file; otherwise DefaultFile is
    // used directly. SelectSaveFile proposes DefaultFile itself, so clearing the name here loses
    // nothing.
    if (SaveFileDlg() || fileName.isEmpty()) {
        fileName.clear();
        if (!SelectSaveFile(fileName))
            return;
    }
    const auto report = GetLibProcAddressAs<bwReportDll::ReportToExcel *>(kReportLibrary, u"ReportToExcel"_s);
    if (!report) {
        bwMsgBox(u"无法载入动态库bwReport.dll中的ReportToExcel函数"_s, u"导出Excel"_s, MsgBoxFlag::IconError);
        return;
    }
    QString errorText;
    if (!report(this, ReportView(), fileName, errorText))
        bwMsgBox(errorText, u"导出Excel"_s, MsgBoxFlag::IconWarning);
}

bool TRepExportExcel::SelectSaveFile(QString &fileName)
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = Caption();
    request.filter = u"Excel 工作簿97-2003（*.xls）|*.xls|Excel 工作簿（*.xlsx）|*.xlsx"_s;
    request.filterIndex = 1;
    request.defaultExtension = u"xls"_s;
    request.initialFile = DefaultFile();
    request.confirmOverwrite = true;
    request.owner = ReportView();
    const FileDialogAnswer answer = bwFileDialog(request);
    // On cancel `fileName` stays as the caller passed it, and the export ends without a message.
    if (!answer.accepted)
        return false;
    fileName = answer.fileName;
    // The library replaces the file: a read-only one is made writable first.
    const QFile::Permissions permissions = QFile::permissions(fileName);
    // A name that does not exist yet is no file and is skipped. The existing permissions are kept
    // and only write access for the owner and user is added.
    if (QFileInfo(fileName).isFile() && !permissions.testFlag(QFile::WriteOwner))
        QFile::setPermissions(fileName, permissions | QFile::WriteOwner | QFile::WriteUser);
    return true;
}

void TRepPrintAction::ExecuteReport()
{
    TRepExportAction::ExecuteReport();
    const auto report = GetLibProcAddressAs<bwReportDll::ReportPrint *>(kReportLibrary, u"ReportPrint"_s);
    if (!report) {
        bwMsgBox(u"无法载入动态库bwReport.dll中的ReportPrint函数"_s, u"打印"_s, MsgBoxFlag::IconError);
        return;
    }
    QString errorText;
    if (!report(this, ReportView(), errorText))
        bwMsgBox(errorText, u"打印"_s, MsgBoxFlag::IconWarning);
}
