#pragma once

#include "HostComboBox.h"
#include "ZiRerGlobal.h"

#include <QString>
#include <QStringList>

#include <functional>

class QCompleter;
class QStringListModel;

// A combo box whose items (the captions shown) each carry a value (the code that is
// stored and sent): Items and Values are parallel lists. The reserve lists hold the
// full list the box was loaded with; in a box the user may type into, typing offers
// every reserve entry that contains the typed text, in any case.
//
// OnChange is raised by the user's changes only (choosing an entry, typing), not by
// changes from code, so that filling or setting the box raises nothing.
//
// In a box the user may type into, a typed text that is the first word of exactly one
// caption (a security's full code, "600413" of "600413  名称(SH)") chooses that entry
// when typing ends: on Enter, when the focus leaves, or when code asks
// (ChooseTypedCode). A box that loses the focus shows the start of its text.
//
// The style takes effect when it is set, or else when the box is first polished (before
// it shows) or asked for its line edit: a box that code makes a choose-from-list box
// right after creating it never builds the line edit of the default style.
class ZIRER_EXPORT TbwComboBoxValue : public HostComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE setValue)
    Q_PROPERTY(bool MatchText READ MatchText WRITE setMatchText)
    Q_PROPERTY(bool AutoComplete READ AutoComplete WRITE setAutoComplete)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE setDropDownCount)

public:
    enum TComboStyle {
        csDropDown = 0,     // the user may type
        csSimple = 1,       // treated as csDropDown
        csDropDownList = 2, // choice from the list only
    };
    Q_ENUM(TComboStyle)

    explicit TbwComboBoxValue(QWidget *parent = nullptr);
    ~TbwComboBoxValue() override;

    TComboStyle ComboStyle() const;
    void setComboStyle(TComboStyle style);

    // Captions, in list order. Setting them replaces the list and chooses nothing.
    QStringList Items() const;
    void setItems(const QStringList &items);
    // Values at the positions of the captions; not shown.
    const QStringList &Values() const { return m_values; }
    void setValues(const QStringList &values);

    const QStringList &ReserveItems() const { return m_reserveItems; }
    void setReserveItems(const QStringList &items);
    const QStringList &ReserveValues() const { return m_reserveValues; }
    void setReserveValues(const QStringList &values);

    void AddItem(const QString &caption, const QString &value);
    void InsertItem(int index, const QString &caption, const QString &value);
    // Empties Items and Values; the reserve lists stay.
    void Clear();
    int Count() const { return count(); }

    // Position of the chosen entry; -1 when none. With MatchText in a box the user
    // may type into, the entry whose caption equals the text.
    int ItemIndex() const;
    void setItemIndex(int index);

    // The Values entry of the chosen entry; empty when none is chosen or the typed
    // text matches no caption.
    QString Value() const;
    // Chooses the first entry with that value; none (and an empty text) when no
    // entry has it.
    void setValue(const QString &value);

    QString Text() const { return currentText(); }
    void setText(const QString &text);

    // The line edit of a box the user may type into; null for a choose-from-list box.
    QLineEdit *lineEdit() const;

    // Chooses the one entry whose caption's first word is the typed text, as the user's
    // change, when the text is no caption itself. True when the text is a caption now.
    bool ChooseTypedCode();

    bool MatchText() const { return m_matchText; }
    void setMatchText(bool matchText) { m_matchText = matchText; }
    // The inline completion of a typed prefix from Items; off leaves the typed text alone.
    bool AutoComplete() const { return m_autoComplete; }
    void setAutoComplete(bool autoComplete);
    int DropDownCount() const { return maxVisibleItems(); }
    void setDropDownCount(int count) { setMaxVisibleItems(count); }

    // Sender is the box.
    std::function<void(QObject *Sender)> OnChange;

signals:
    void changed();

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Gives the box the style it was created with, if none was set since.
    void applyPendingStyle();
    void makeEditable();
    void raiseChange();
    void userActivated(int index);
    void userEdited();
    void reserveChosen(const QString &caption);
    void updateCompleter();
    QCompleter *reserveCompleter();

    QStringListModel *m_itemModel; // Owned.
    QStringList m_values;
    QStringList m_reserveItems;
    QStringList m_reserveValues;
    QStringListModel *m_reserveModel = nullptr; // Owned through the completer.
    QCompleter *m_reserveCompleter = nullptr;   // Owned.
    TComboStyle m_style = csDropDown;
    bool m_stylePending = true;
    bool m_matchText = true;
    bool m_autoComplete = false;
};
