#pragma once

#include "FrameworkUiGlobal.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QSize>

// Icons of one size shared by actions, menus and tool bars, found by index.
class FRAMEWORKUI_EXPORT TImageList : public QObject
{
    Q_OBJECT

public:
    explicit TImageList(QObject *owner = nullptr, QSize size = QSize(16, 16));

    QSize size() const { return m_size; }
    int Count() const { return int(m_icons.size()); }
    int Add(const QIcon &icon);
    // A null icon outside the list.
    QIcon icon(int index) const;

private:
    QSize m_size;
    QList<QIcon> m_icons;
};
