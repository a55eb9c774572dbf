/*
 * Splits text at a separator; an empty separator gives the whole text back.
 */
#include "StrToArray.h"

QStringList StrToArray(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts);
}
