#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the number and name of a new party. OK stays disabled until a name is
// given; an empty number leaves the numbering to the services.
class CounterpartyAddDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CounterpartyAddDialog(const QString &title, QWidget *parent = nullptr);

    QString number() const;
    QString name() const;

private:
    QLineEdit *edtNumber = nullptr;
    QLineEdit *edtName = nullptr;
    QPushButton *btnOK = nullptr;
};
