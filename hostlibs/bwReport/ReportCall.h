#pragma once

#include "HandleException.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <new>

// Runs a call of the library under the wait cursor; an error it raises becomes its
// reason, since nothing may be thrown back to the caller of a looked-up function.
template <typename Call>
bool RunReportCall(QString &errorText, Call &&call) noexcept
{
    const bool cursor = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        ok = call();
    } catch (const std::bad_alloc &) {
        errorText = QStringLiteral("内存不足，无法完成输出。");
    } catch (const std::exception &error) {
        errorText = ExceptionMessage(error);
    } catch (...) {
        errorText = QStringLiteral("未知错误");
    }
    if (cursor)
        QApplication::restoreOverrideCursor();
    return ok;
}
