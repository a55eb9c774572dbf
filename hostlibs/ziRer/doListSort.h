#pragma once

#include <QList>

#include <algorithm>

// Sorts the list ascending by `compare(a, b)`, which answers below 0 when a comes
// first, 0 when equal and above 0 otherwise. Equal items keep their order.
template <typename T, typename Compare>
void doListSort(QList<T> &list, Compare compare)
{
    std::stable_sort(list.begin(), list.end(), [&compare](const T &a, const T &b) { return compare(a, b) < 0; });
}
