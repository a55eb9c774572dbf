/*
 * Turns exceptions into text for the user and shows them through one display shared by the whole
 * process.
 */
#include "HandleException.h"

#include "DataError.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace {

// Created at first use, so a display can be installed even during static initialisation.
ExceptionDisplay &installedDisplay()
{
    static ExceptionDisplay display;
    return display;
}

} // namespace

ExceptionDisplay setExceptionDisplay(ExceptionDisplay display)
{
    return std::exchange(installedDisplay(), std::move(display));
}

QString ExceptionMessage(const std::exception &error)
{
    if (const auto *dataError = dynamic_cast<const DataError *>(&error))
        return dataError->message();
    return QString::fromUtf8(error.what());
}

void HandleException(const std::exception &error)
{
    const QString message = ExceptionMessage(error);
    // An empty function tests false, so the message box serves until a display is installed, and
    // again after an empty one is set.
    if (const ExceptionDisplay &display = installedDisplay()) {
        display(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}
