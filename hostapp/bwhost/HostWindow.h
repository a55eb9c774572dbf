#pragma once

#include "ModuleLibrary.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

class QAction;
class QLabel;
class QTabWidget;
class QToolBar;
class TbwComboBook;

// The host shell's main window: a menu that opens the module's screen, one tab per
// open screen, the current account book in the tool bar, and the signed-in user and
// the database in the status bar. The host frees each screen when it is closed.
class HostWindow : public QMainWindow
{
    Q_OBJECT

public:
    struct Session
    {
        QString userName;
        QString databaseText; // the URL as it may be shown (no password)
        QString errorText;    // why no session is open; empty when one is
        QString readOnly;     // why the database can only be read; empty when it can be written
        int accountDateStep = 0;
    };

    HostWindow(const QString &pluginPath, const Session &session, QWidget *parent = nullptr);
    ~HostWindow() override;

    // Opens one more screen from the plug-in, loading the plug-in first when needed.
    // Null when that failed; the reason is shown in the window and in loadError().
    QWidget *OpenUnderwriteScreen();
    QString loadError() const { return m_loadError; }

    // The open screens, in tab order.
    QList<QWidget *> screens() const;
    QTabWidget *tabs() const { return m_tabs; }
    // Null when no database session is open.
    TbwComboBook *bookSelector() const { return m_books; }
    QAction *openScreenAction() const { return m_openScreen; }
    QAction *importBatchesAction() const { return m_importBatches; }

    // 导入记录 of the current book, modal; a revoke in it reloads the open screens.
    void OpenImportBatches();
    // Reloads every open screen's list, as its 刷新 would.
    void ReloadScreens();

    // Sends every open screen the host message msg, wParam, lParam, as the host's
    // window procedure would, one after the other.
    void SendToScreens(quint32 msg, qintptr wParam, qintptr lParam);

private:
    void bookChanged();
    void closeTab(int index);
    void tabShown(int index);
    void showLoadError(const QString &text);
    QString statusText() const;

    ModuleLibrary m_module;
    QString m_pluginPath;
    Session m_session;
    QString m_loadError;
    QTabWidget *m_tabs = nullptr;    // Owned (central widget).
    TbwComboBook *m_books = nullptr; // Owned by the tool bar.
    QAction *m_openScreen = nullptr;
    QAction *m_importBatches = nullptr;
    QToolBar *m_bookBar = nullptr;
    QPointer<QLabel> m_errorPage; // the tab that shows why no screen opened
    QLabel *m_status = nullptr;
};
