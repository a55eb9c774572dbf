#pragma once

#include "BwvlLibGlobal.h"
#include "HostComboBox.h"

#include <QList>
#include <QString>

#include <functional>

// The account-book selector: the books of BookType that the session's user may see,
// from the service UserBook_List, shown as "number_name". With EntryID 1 it offers
// only the books the user may write (grant bit 1); with 0 every book the user sees.
//
// The list is loaded at construction and again when BookType changes; EntryID only
// changes what is offered. The first load selects the host's current account book
// when it is offered, else the first book.
//
// OnChange is raised when the user picks another book, each time SelectBook selects
// a book, and when a reload (new BookType or EntryID, Refresh) has to move the
// selection; the first load raises nothing.
class BWVLLIB_EXPORT TbwComboBook : public HostComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString BookType READ BookType WRITE setBookType)
    Q_PROPERTY(int EntryID READ EntryID WRITE setEntryID)
    Q_PROPERTY(QString Value READ Value)

public:
    struct Book
    {
        QString number;
        QString name;
        int grant = 0; // bit 1 write, bit 2 delete

        bool operator==(const Book &) const = default;
    };

    explicit TbwComboBook(QWidget *parent = nullptr);
    ~TbwComboBook() override;

    // "用户账套" (every kind, the default), "基金账套" or "管理账套".
    QString BookType() const { return m_bookType; }
    void setBookType(const QString &bookType);
    int EntryID() const { return m_entryId; }
    void setEntryID(int entryId);

    // The selected book's number as text; empty when none is selected.
    QString Value() const;
    // Selects the offered book with that number and raises OnChange; answers false
    // and changes nothing when it is not offered.
    bool SelectBook(const QString &book);
    // The user's grant on a book they may see; 0 for any other book.
    int GetBookGrant(int book) const;

    // Numbers of the offered books, in list order.
    QStringList OfferedBooks() const;

    // Reloads the list from the service. A failure shows its reason (title
    // "获取账套列表") and keeps the list as it was.
    void Refresh();

    // Sender is the selector.
    std::function<void(QObject *Sender)> OnChange;

signals:
    void changed();

private:
    void fill();
    void userActivated(int index);
    void raiseChange();

    QString m_bookType;
    int m_entryId = 0;
    bool m_filled = false;
    QList<Book> m_books;
    QString m_selected; // the selection last reported, to tell a user's change
};
