#pragma once

#include "ZiRerGlobal.h"

#include <functional>

class QDialog;

// Runs a dialog modally and answers its result (QDialog::Accepted or Rejected).
// The seam: while a handler is installed it runs instead of exec(), so that a test
// can drive the dialog's widgets and answer for it.
ZIRER_EXPORT int bwExecModal(QDialog &dialog);

using ModalRunHandler = std::function<int(QDialog &dialog)>;
// Installs `handler` (empty: run dialogs for real) and gives back the one it replaces.
ZIRER_EXPORT ModalRunHandler setModalRunHandler(ModalRunHandler handler);

// Installs a handler for its lifetime and restores the previous one afterwards.
class ZIRER_EXPORT ScopedModalRun
{
public:
    explicit ScopedModalRun(ModalRunHandler handler);
    ~ScopedModalRun();
    ScopedModalRun(const ScopedModalRun &) = delete;
    ScopedModalRun &operator=(const ScopedModalRun &) = delete;

    // Dialogs run while installed.
    int runs() const { return m_runs; }

private:
    ModalRunHandler m_previous;
    int m_runs = 0;
};
