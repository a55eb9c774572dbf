#pragma once

#include <QDialog>

namespace Ui {
class bwUnderwriteImportMemoForm;
}

// Tells users how to lay out the workbook for the import: which sheet, where the data
// start and what each of the fifteen columns holds. The text is fixed in the form.
class TbwUnderwriteImportMemoForm : public QDialog
{
    Q_OBJECT

public:
    explicit TbwUnderwriteImportMemoForm(QWidget *owner = nullptr);
    ~TbwUnderwriteImportMemoForm() override;

    Ui::bwUnderwriteImportMemoForm *ui() const { return m_ui; }

private:
    Ui::bwUnderwriteImportMemoForm *m_ui; // Owned.
};

// Shows the window modally and frees it when it closes.
void ShowUnderwriteImportMemo();
