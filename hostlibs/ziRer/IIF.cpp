/*
 * Picks one of two variants by a condition and returns a copy.
 */
#include "IIF.h"

QVariant IIF(bool condition, const QVariant &a, const QVariant &b)
{
    return condition ? a : b;
}
