/*
 * Loads the account books through the UserBook_List service into m_books and offers them as items
 * whose data is the book number. Refresh replaces m_books, and fill then rebuilds the items from
 * it, so a new EntryID can refilter without asking the service again. Changes made by the user, by
 * SelectBook or by a reload meet in raiseChange, which notes the selection in m_selected before it
 * notifies anyone.
 */
#include "TbwComboBook.h"

#include "BussinessMethod.h"
#include "CurrentAccountBook.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"
#include "bwMsgBox.h"

#include "HandleException.h"
#include "Variant.h"

using namespace Qt::StringLiterals;

TbwComboBook::TbwComboBook(QWidget *parent)
    : HostComboBox(parent)
    , m_bookType(u"用户账套"_s)
{
    setMinimumContentsLength(12);
    // QComboBox emits activated for a pick by the user, not for setCurrentIndex, so changes made
    // in code call raiseChange themselves.
    connect(this, &QComboBox::activated, this, &TbwComboBook::userActivated);
    Refresh();
}

TbwComboBook::~TbwComboBook() = default;

void TbwComboBook::setBookType(const QString &bookType)
{
    if (bookType == m_bookType)
        return;
    m_bookType = bookType;
    Refresh();
}

void TbwComboBook::setEntryID(int entryId)
{
    if (entryId == m_entryId)
        return;
    m_entryId = entryId;
    // The books are the same; only the offer changes.
    fill();
}

QString TbwComboBook::Value() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()).toString() : QString();
}

bool TbwComboBook::SelectBook(const QString &book)
{
    const int index = findData(book.trimmed());
    if (index < 0)
        return false;
    setCurrentIndex(index);
    raiseChange();
    return true;
}

int TbwComboBook::GetBookGrant(int book) const
{
    // Compared as text: 7 finds "7" but not "007". The search runs over m_books, so a book that
    // EntryID keeps out of the list still answers its grant.
    const QString number = QString::number(book);
    for (const Book &b : m_books) {
        if (b.number == number)
            return b.grant;
    }
    return 0;
}

QStringList TbwComboBook::OfferedBooks() const
{
    QStringList numbers;
    for (int i = 0; i < count(); ++i)
        numbers.append(itemData(i).toString());
    return numbers;
}

void TbwComboBook::Refresh()
{
    QVariant result;
    QString errorText;
    const int code = BussinessMethod(u"UserBook_List"_s, u"<Param BookType=\"%1\"/>"_s.arg(XmlEscapeAttr(m_bookType)),
                                     result, errorText);
    if (code < 0) {
        if (!errorText.isEmpty())
            bwMsgBox(errorText, u"获取账套列表"_s, MsgBoxFlag::IconWarning);
        return;
    }
    QList<Book> books;
    RecordsetPtr rows;
    if (XmlToRecordSet(result, rows) && rows) {
        const int number = rows->requireField(u"l_ztbh");
        const int name = rows->requireField(u"vc_ztmc");
        const int grant = rows->requireField(u"l_grant");
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            books.append({Variant::toText(rows->value(number)), Variant::toText(rows->value(name)),
                          Variant::toIntDef(rows->value(grant), 0)});
    }
    // A successful call without a rowset arrives here with no books and empties the list; only a
    // negative code keeps the old one.
    m_books = books;
    fill();
}

void TbwComboBook::fill()
{
    // Stays true through failed loads, because Refresh then returns before it reaches fill.
    const bool first = !m_filled;
    m_filled = true;
    const QString before = currentIndex() >= 0 ? itemData(currentIndex()).toString() : QString();
    {
        // Hides the passing states of clear and setCurrentIndex from listeners. The block must end
        // before raiseChange, or changed() would be swallowed too.
        const QSignalBlocker blocker(this);
        clear();
        for (const Book &b : std::as_const(m_books)) {
            // Grant 3 (write and delete) passes; grant 2 (delete alone) gives 2 & 1 = 0 and is
            // left out.
            if (m_entryId == 1 && !(b.grant & 1))
                continue;
            addItem(b.number + u'_' + b.name, b.number);
        }
        // The previous book is kept if still offered. With "3" selected and only 1 and 2 left,
        // index 0 is taken and "3" becomes "1", which raises a change. An empty list leaves -1.
        int index = findData(before);
        if (index < 0 && first)
            index = findData(CurrentAccountBook());
        if (index < 0 && count() > 0)
            index = 0;
        setCurrentIndex(index);
    }
    const QString after = currentIndex() >= 0 ? itemData(currentIndex()).toString() : QString();
    if (first) {
        m_selected = after;
        return;
    }
    if (after != before)
        raiseChange();
}

void TbwComboBook::userActivated(int)
{
    // activated also fires when the same item is picked again, and the index has already moved by
    // then, so only m_selected can tell a real change.
    if (Value() != m_selected)
        raiseChange();
}

void TbwComboBook::raiseChange()
{
    m_selected = currentIndex() >= 0 ? itemData(currentIndex()).toString() : QString();
    emit changed();
    if (OnChange)
        RunHandler([this] { OnChange(this); });
}
