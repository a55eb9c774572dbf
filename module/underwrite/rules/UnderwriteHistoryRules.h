#pragma once

#include "Recordset.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the window "修改记录" shows of an entry's history, apart from its widgets: the
// parameter text of the history service, the names of its actions, and the rows it
// lists, each value as the list shows it.
namespace UnderwriteHistoryRules {

// <Param ztbh="…" id="…" ksrq="…" jsrq="…"/>: the book's history, of one entry when
// `entry` is not empty, of the days `from` to `to` (yyyy-MM-dd) when given.
QString HistoryParams(const QString &book, const QString &entry, const QString &from = QString(),
                      const QString &to = QString());

// "新增", "修改", "删除", "导入", "撤销导入" for the service's l_action.
QString ActionLabel(qint64 action);

// How the list shows a field: its title, and the text of a stored value (a code as its
// label, an amount in the list's format). An empty title: the list does not show it.
struct FieldDisplay
{
    std::function<QString(const QString &field)> title;
    std::function<QString(const QString &field, const QString &value)> text;
};

// The history service's answer as the window lists it: 时间, 用户, 操作, 批次, 项目,
// 原值, 新值, every value a text. A field the list does not show keeps the service's
// label and its value as stored.
RecordsetPtr DisplayRows(const Recordset &history, const FieldDisplay &display);

// The window's title for entry `entry`.
QString WindowTitle(const QString &entry);
// Title of the message that shows a failed call's reason.
QString FailedTitle();

} // namespace UnderwriteHistoryRules
