#pragma once

#include "FrameworkUiGlobal.h"

#include <QString>

#include <exception>
#include <functional>

// The framework's default error display. An error that an event handler raises is
// shown to the user and the event loop goes on, as a slot cannot let it pass.

// Shows `message` as an error. The host installs its message box here; without
// one a plain error box is shown. Gives back the display it replaces.
using ExceptionDisplay = std::function<void(const QString &message)>;
FRAMEWORKUI_EXPORT ExceptionDisplay setExceptionDisplay(ExceptionDisplay display);

// The user's text of an error: a data-layer error's message, else what() as UTF-8.
FRAMEWORKUI_EXPORT QString ExceptionMessage(const std::exception &error);
// Shows the error through the installed display.
FRAMEWORKUI_EXPORT void HandleException(const std::exception &error);

// Runs `handler`; whatever it raises goes to the default error display.
template <typename Handler>
void RunHandler(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const std::exception &error) {
        HandleException(error);
    } catch (...) {
        HandleException(std::runtime_error("未知错误"));
    }
}
