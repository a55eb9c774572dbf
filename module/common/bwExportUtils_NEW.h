#pragma once

#include "TAction.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

// Actions that hand a grid on the screen to the host's report library: the export to
// an Excel file and the print. The library is looked up at every run; it reads the
// report's settings from the action's published properties, which the actions never
// read themselves.
class TRepExportAction : public TAction
{
    Q_OBJECT
    Q_PROPERTY(QWidget *ReportView READ ReportView WRITE setReportView)

public:
    explicit TRepExportAction(QObject *owner = nullptr);

    // The control to report on; not owned (the owner keeps it alive). A control that
    // is destroyed reads as unset.
    QWidget *ReportView() const { return FReportView; }
    void setReportView(QWidget *view) { FReportView = view; }

    // The action's OnExecute: the report when ReportView is set, else the message.
    void ActionExecute(QObject *Sender);
    // The report itself; the base only clears ReportFlag.
    virtual void ExecuteReport();
    virtual void SetReportFlag();

    bool ReportFlag() const { return FReportFlag; }

private:
    QPointer<QWidget> FReportView;
    bool FReportFlag = false;
};

// Exports the grid to an Excel workbook through "ReportToExcel".
class TRepExportExcel : public TRepExportAction
{
    Q_OBJECT
    Q_PROPERTY(QString DefaultFile READ DefaultFile WRITE setDefaultFile)
    Q_PROPERTY(bool SaveFileDlg READ SaveFileDlg WRITE setSaveFileDlg)
    Q_PROPERTY(QString ReportTitle READ ReportTitle WRITE setReportTitle)
    Q_PROPERTY(bool ShowTitle READ ShowTitle WRITE setShowTitle)

public:
    explicit TRepExportExcel(QObject *owner = nullptr);

    QString DefaultFile() const { return FDefaultFile; }
    void setDefaultFile(const QString &file) { FDefaultFile = file; }
    bool SaveFileDlg() const { return FSaveFileDlg; }
    void setSaveFileDlg(bool ask) { FSaveFileDlg = ask; }
    QString ReportTitle() const { return FReportTitle; }
    void setReportTitle(const QString &title) { FReportTitle = title; }
    bool ShowTitle() const { return FShowTitle; }
    void setShowTitle(bool show) { FShowTitle = show; }

    void ExecuteReport() override;
    // The save dialog: true with the chosen file when the user confirms.
    bool SelectSaveFile(QString &fileName);

private:
    QString FDefaultFile;
    bool FSaveFileDlg = false;
    bool FShowTitle = false;
    QString FReportTitle;
};

// Prints the grid through "ReportPrint".
class TRepPrintAction : public TRepExportAction
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle READ ReportTitle WRITE setReportTitle)
    Q_PROPERTY(bool ShowTitle READ ShowTitle WRITE setShowTitle)
    Q_PROPERTY(bool AutoFitColsWidth READ AutoFitColsWidth WRITE setAutoFitColsWidth)
    Q_PROPERTY(QVariant PagesInfo READ PagesInfo WRITE setPagesInfo)
    Q_PROPERTY(QString PageFootControlName READ PageFootControlName WRITE setPageFootControlName)

public:
    using TRepExportAction::TRepExportAction;

    bool ShowTitle() const { return FShowTitle; }
    void setShowTitle(bool show) { FShowTitle = show; }
    QString ReportTitle() const { return FReportTitle; }
    void setReportTitle(const QString &title) { FReportTitle = title; }
    bool AutoFitColsWidth() const { return FAutoFitColsWidth; }
    void setAutoFitColsWidth(bool fit) { FAutoFitColsWidth = fit; }
    // For the report library; the module never sets them.
    QVariant PagesInfo() const { return FPagesInfo; }
    void setPagesInfo(const QVariant &info) { FPagesInfo = info; }
    QString PageFootControlName() const { return FPageFootControlName; }
    void setPageFootControlName(const QString &name) { FPageFootControlName = name; }

    void ExecuteReport() override;

private:
    bool FShowTitle = false;
    QString FReportTitle;
    bool FAutoFitColsWidth = false;
    QVariant FPagesInfo;
    QString FPageFootControlName;
};
