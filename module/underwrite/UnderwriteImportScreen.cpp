#include "UnderwriteImportScreen.h"

#include "WaitForm.h"
#include "bwFileDialog.h"
#include "bwMsgBox.h"

#include <QApplication>

using namespace Qt::StringLiterals;

bool SelectImportFile(QString &fileName)
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = u"选择导入的承分销数据文件"_s;
    request.filter = u"Excel文件(*.xls,*.xlsx)|*.xls;*.xlsx"_s;
    const FileDialogAnswer answer = bwFileDialog(request);
    if (!answer.accepted)
        return false;
    fileName = answer.fileName;
    return true;
}

int UnderwriteImportScreenHost::MessageBox(const QString &text, const QString &title, int flags)
{
    // The wait window stays on top and the hourglass would say the box is busy: both make
    // way while the user reads, and come back for the rest of the work.
    const bool busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    if (busy)
        QApplication::restoreOverrideCursor();
    const bool waiting = SetWaitFormVisible(false);
    const int answer = bwMsgBox(text, title, flags);
    if (waiting)
        SetWaitFormVisible(true);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    return answer;
}

void UnderwriteImportScreenHost::ShowWaitText(const QString &text)
{
    ShowWaitForm(text);
}

void UnderwriteImportScreenHost::ShowProgress(qsizetype done, qsizetype total)
{
    ShowWaitProgress(done, total);
}

ImportWaitGuard::ImportWaitGuard()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

ImportWaitGuard::~ImportWaitGuard()
{
    QApplication::restoreOverrideCursor();
    CloseWaitForm();
}
