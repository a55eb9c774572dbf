#pragma once

#include <QFont>
#include <QString>

// The text a PDF written by Qt gives back when it is searched or copied. Qt maps each
// glyph of an embedded font to the lowest code point that shows it, and CJK fonts show
// a Kangxi radical or CJK radical with the glyph of the ideograph it looks like: "日期"
// would come back as "⽇期", "金额" as "⾦额". The repair maps such radicals back to the
// ideographs that share their glyph in `font`, in place (the codes are of one length, so
// every offset of the file stays valid).
namespace PdfTextMap {

// False with the reason when the file cannot be read or written.
bool repair(const QString &file, const QFont &font, QString &errorText);

} // namespace PdfTextMap
