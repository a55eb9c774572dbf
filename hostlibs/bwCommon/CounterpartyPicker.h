#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// Picks one party of a kind from a list that narrows while the user types. With
// adding allowed, "新增" asks for a new party and adds it through the services.
class CounterpartyPicker : public QDialog
{
    Q_OBJECT

public:
    struct Party
    {
        QString number;
        QString name;
    };

    // `kind` is the service's party kind ("1" counterparties), `kindLabel` its name
    // as the titles show it ("交易对手").
    CounterpartyPicker(const QString &kind, const QString &kindLabel, const QString &title, bool allowAdd,
                       QWidget *parent = nullptr);

    // Loads the parties through the services; false with the reason when that fails.
    bool loadParties(QString &errorText);
    void selectNumber(const QString &number);

    // The party of the current row; empty when there is none.
    Party currentParty() const;

private:
    void addParty(const Party &party);
    void edtSearchChanged(const QString &text);
    void btnAddClick();
    void updateButtons();
    void selectSourceRow(int row);

    QString m_kind;
    QString m_kindLabel;
    QLineEdit *edtSearch = nullptr;
    QTableView *lvParties = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnAdd = nullptr;
    QStandardItemModel *m_parties = nullptr;     // owned by the dialog
    QSortFilterProxyModel *m_filtered = nullptr; // owned by the dialog
};
