#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QSpinBox;
class ReportPages;
class ReportPreviewPages;

// The print preview of a report's pages. A page is painted only when it comes into
// view (the last few are kept), so the first one shows at once however long the list.
// From here the user prints (the system's print dialog) or saves the same pages as a
// PDF; what fails is said in a message box and the preview stays open.
class ReportPreview : public QDialog
{
public:
    // `pages` laid out; not owned, it outlives the dialog.
    ReportPreview(ReportPages &pages, const QString &title, QWidget *parent = nullptr);

    // The page at the top of the view (0-based) and its widget.
    int currentPage() const;
    ReportPreviewPages *pageView() const { return m_view; }

    // The commands, also on the tool bar: 打印, 保存为PDF, 首页 … 末页, 放大, 缩小, 适合宽度.
    QAction *printAction() const { return m_print; }
    QAction *savePdfAction() const { return m_savePdf; }

private:
    void print();
    void savePdf();
    void showPage(int page);
    void pageShown(int page);

    ReportPages &m_pages; // Not owned.
    QString m_title;
    ReportPreviewPages *m_view; // Owned by the dialog (Qt parent).
    QSpinBox *m_pageBox;        // Owned by the dialog (Qt parent).
    QLabel *m_pageCount;        // Owned by the dialog (Qt parent).
    QAction *m_print;           // Owned by the dialog (Qt parent).
    QAction *m_savePdf;         // Owned by the dialog (Qt parent).
};
