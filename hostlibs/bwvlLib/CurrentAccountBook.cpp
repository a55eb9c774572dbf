/*
 * Holds the current account book's text in one process-wide static, empty at first.
 */
#include "CurrentAccountBook.h"

namespace {

QString &currentBook()
{
    static QString book;
    return book;
}

} // namespace

QString CurrentAccountBook()
{
    return currentBook();
}

void SetCurrentAccountBook(const QString &book)
{
    currentBook() = book;
}
