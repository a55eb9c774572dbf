#pragma once

#include "ControlProperties.h"

#include <QChar>
#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace Ui {
class TBaseDialogForm;
}

// Background of every read-only field of the module: a pale blue (red 216, green 228, blue 248).
constexpr TColor ReadOnlyColor = 0xF8E4D8;

// The common frame of the module's modal edit dialogs: a header band (icon, title,
// description), a footer band with OK and Cancel, and the dialog's keyboard rules:
// Enter moves to the next field, and the characters " & ' < > cannot be typed into
// plain edit boxes. Descendants stack their bands between header and footer.
class TBaseDialogForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(TFormStyle FormStyle READ FormStyle WRITE setFormStyle)
    Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE setKeyPreview)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE setClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE setClientHeight)

public:
    enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
    Q_ENUM(TFormStyle)
    enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
    Q_ENUM(TFormBorderStyle)
    enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

    // Creates the form from its resource and runs FormCreate.
    explicit TBaseDialogForm(QWidget *owner = nullptr);
    ~TBaseDialogForm() override;

    // Components of the form resource; owned by the form.
    QFrame *PanelFoot;
    QPushButton *BBtnOK;
    QPushButton *BBtnCancel;
    QFrame *PanelHead;
    QLabel *ImageTool;
    QFrame *Bevel1;
    QFrame *Bevel2;
    QLabel *LabelTitle;
    QLabel *LabelDesc;

    TFormStyle FormStyle() const { return m_formStyle; }
    void setFormStyle(TFormStyle style);
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TFormBorderStyle style);
    // The form sees every key before the focused control.
    bool KeyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }
    int ClientWidth() const { return width(); }
    void setClientWidth(int width);
    int ClientHeight() const { return height(); }
    void setClientHeight(int height);
    // The control that has (or last had) the focus in the form; null when none has.
    QWidget *ActiveControl() const;
    // 1 closes the dialog accepted, 2 rejected; 0 keeps it open.
    void setModalResult(int result);

    // Published handlers.
    void FormCreate(QObject *Sender);
    // Sets Key to 0 to discard it.
    void FormKeyPress(QObject *Sender, QChar &Key);

    // Renumbers the tab order of the form's direct windowed children by position.
    void AdjustTabOrder();
    void SetControlReadOnly(QWidget *AControl, bool AReadOnly);
    void SetControlsReadOnly(const QList<QObject *> &AControls, bool AReadOnly);

protected:
    // For descendants: the resource is loaded but FormCreate is left to the
    // descendant's own creation handler, which calls this class's first.
    struct DeferCreate
    {};
    TBaseDialogForm(QWidget *owner, DeferCreate);

    // Moves the bands laid out in `holder` (top to bottom) between header and footer,
    // in that order, and frees the holder.
    void AddBands(QWidget *holder);

    bool eventFilter(QObject *watched, QEvent *event) override;
    // The dialog opens with the focus on the first field of its tab order, unless code
    // put it somewhere already.
    void showEvent(QShowEvent *event) override;

private:
    bool previewKey(QWidget *target, QKeyEvent *event);
    void placeAnchored();

    std::unique_ptr<Ui::TBaseDialogForm> m_ui;
    TFormStyle m_formStyle = fsNormal;
    TFormBorderStyle m_borderStyle = bsDialog;
    bool m_keyPreview = true;
    // Distances of the footer buttons from the form's right edge.
    int m_okRight = 0;
    int m_cancelRight = 0;
    // The key being previewed, so that its way up through the parents is not
    // previewed again.
    QPointer<QWidget> m_keyTarget;
    // The control the key went to, while FormKeyPress runs.
    QPointer<QWidget> m_keyControl;
    int m_keyCode = 0;
    quint64 m_keyTimestamp = 0;
};

// Orders two controls by position: top to bottom, then left to right. 0 when either
// is null or both are the same.
int CompareControlPos(const QWidget *Item1, const QWidget *Item2);

// Whether the control is a plain edit box (not the edit inside a combo box, a date
// or numeric edit, or an edit with a button).
bool IsPlainEditBox(const QWidget *control);
