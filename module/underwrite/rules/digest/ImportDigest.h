#pragma once

#include <QByteArray>
#include <QStringView>

// The digest an import batch keeps of what it imported: the SHA-256, as 64 lower-case
// hexadecimal digits, of the UTF-8 of the import's parameter text without the file
// attribute of its root element (that attribute and the white space before it). The
// same rows imported from a copy of the workbook under another name give the same
// digest; the book and every item count.
QByteArray ImportContentDigest(QStringView request);
