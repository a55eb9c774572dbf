#include "CounterpartyAddDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CounterpartyAddDialog::CounterpartyAddDialog(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"CounterpartyAddDialog"_s);
    setWindowTitle(title);

    edtNumber = new QLineEdit(this);
    edtNumber->setObjectName(u"edtNumber"_s);
    edtNumber->setMaxLength(32);
    edtNumber->setPlaceholderText(u"不填则自动编号"_s);
    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    edtName->setMaxLength(200);

    auto *form = new QFormLayout;
    form->addRow(u"编号"_s, edtNumber);
    form->addRow(u"名称"_s, edtName);

    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(u"确定"_s, QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(u"btnOK"_s);
    // Enter presses the default button, but has no effect while that button is disabled.
    btnOK->setDefault(true);
    // textChanged does not fire for the empty starting text, so the button must be disabled here.
    btnOK->setEnabled(false);
    QPushButton *cancel = buttons->addButton(u"取消"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"btnCancel"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A name of blanks counts as empty; " A " enables the button and name() returns "A".
    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString &text) { btnOK->setEnabled(!text.trimmed().isEmpty()); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(320, sizeHint().height());
}

QString CounterpartyAddDialog::number() const
{
    return edtNumber->text().trimmed();
}

QString CounterpartyAddDialog::name() const
{
    return edtName->text().trimmed();
}
