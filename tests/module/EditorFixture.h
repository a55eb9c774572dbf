#pragma once

#include "UnderwriteFormFixture.h"

#include "bwExecModal.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <ostream>

// Failures show texts, not code units.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant &value, std::ostream *os)
{
    *os << value.typeName() << '(' << value.toString().toStdString() << ')';
}

struct GatewayCall;
void PrintTo(const GatewayCall &call, std::ostream *os);
struct MsgBoxCall;
void PrintTo(const MsgBoxCall &call, std::ostream *os);

class QDialog;
class TUnderwriteTradeEditForm;
class TbwComboBoxValue;

// The demo database of the list tests, with what the editor's tests look up in it.
class EditorFixture : public UnderwriteFormFixture
{
protected:
    // Internal number and own name of the demo security with that code.
    static QString securityNumber(const QString &code);
    static QString securityName(const QString &code);
    // Stores an entry through the service and answers its key.
    static int addEntry(const QString &params);
    // The stored columns of an entry, "|" between them.
    static QString storedEntry(int id);
    static int entryCount();
    // Who changed an entry last and when, as stored.
    static std::pair<QString, QString> lastChange(int id);
    static void execSql(const QString &statement);
    // Another desk, `user`, changes the memo of entry `id` as the database stamps it;
    // answers the time it stamped.
    QString changeMemoAs(const QString &user, int id, const QString &memo) const;
    // Opens the same database again as another user.
    void signInAs(const QString &user);
};

// Runs every editor dialog that code opens modally: shows it, lets `drive` work it
// as a user would and answers its result as exec() does. Other dialogs (the
// counterparty picker) go to `other`; without one they are cancelled.
class EditorRun
{
public:
    using Drive = std::function<void(TUnderwriteTradeEditForm &editor)>;
    using Other = std::function<int(QDialog &dialog)>;

    explicit EditorRun(Drive drive, Other other = {});

    int editors() const { return m_editors; }
    int others() const { return m_others; }

private:
    Drive m_drive;
    Other m_other;
    int m_editors = 0;
    int m_others = 0;
    ScopedModalRun m_run;
};

// Chooses the entry of a value combo whose caption starts with `code` and a blank,
// as the user does (the box raises its change).
void chooseSecurity(TbwComboBoxValue *combo, const QString &code);
// Types `text` into an editable value combo as the user does.
void typeInto(TbwComboBoxValue *combo, const QString &text);
// Types any text into a widget key by key, Chinese included.
void typeText(QWidget *widget, const QString &text);
// Clicks a widget of a shown window.
void click(QWidget *widget);
