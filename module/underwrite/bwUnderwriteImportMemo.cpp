/*
 * Sets up and shows a modal window with fixed import instructions; the constructor adds icons,
 * window buttons and text behaviour to the form's layout.
 */
#include "bwUnderwriteImportMemo.h"

#include "ui_bwUnderwriteImportMemo.h"

#include "FormScaling.h"
#include "bwExecModal.h"

#include <QApplication>
#include <QStyle>

TbwUnderwriteImportMemoForm::TbwUnderwriteImportMemoForm(QWidget *owner)
    : QDialog(owner)
    , m_ui(new Ui::bwUnderwriteImportMemoForm)
{
    m_ui->setupUi(this);
    ScaleFormResource(this, ScreenScale(this));
    // These flags replace the earlier ones, so the window has a title, system menu and close
    // button but asks for no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const QStyle *style = QApplication::style();
    m_ui->Image1->setPixmap(style->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_ui->btnClose->setIcon(style->standardIcon(QStyle::SP_DialogCloseButton));
    // The text is selectable and copyable, never editable.
    m_ui->RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

TbwUnderwriteImportMemoForm::~TbwUnderwriteImportMemoForm()
{
    // Frees only the structure of pointers; the widgets are children of the form and go with it.
    delete m_ui;
}

void ShowUnderwriteImportMemo()
{
    TbwUnderwriteImportMemoForm form(QApplication::activeWindow());
    bwExecModal(form);
}
