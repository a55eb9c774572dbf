#pragma once

#include <QString>

#include <cstdint>

class QWidget;

// The screen plug-in, opened with dlopen and never closed: its forms and the code
// behind them must outlive every screen the host shows.
class ModuleLibrary
{
public:
    using EntryFunction = QWidget *(*)(const char16_t *text, int32_t value, int32_t *out);

    // Opens the plug-in at `path` and looks up its entry `UnderwriteTradeForm`.
    // Answers false with the reason in errorText() when either fails; a second call
    // after a failure tries again.
    bool load(const QString &path);
    QString errorText() const { return m_error; }
    QString path() const { return m_path; }

    // A new screen from the entry; null with the reason in errorText() when the entry
    // raised or gave nothing. The caller owns the screen.
    QWidget *createScreen();

private:
    QString m_path;
    QString m_error;
    void *m_handle = nullptr;
    EntryFunction m_entry = nullptr;
};
