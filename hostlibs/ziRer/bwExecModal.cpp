/*
 * Routes modal dialogs through one shared handler slot; scoped handlers stack on it, so they must
 * end in reverse order.
 */
#include "bwExecModal.h"

#include <QDialog>

#include <utility>

namespace {

ModalRunHandler &installedHandler()
{
    static ModalRunHandler handler;
    return handler;
}

} // namespace

int bwExecModal(QDialog &dialog)
{
    if (const ModalRunHandler &handler = installedHandler())
        return handler(dialog);
    return dialog.exec();
}

ModalRunHandler setModalRunHandler(ModalRunHandler handler)
{
    return std::exchange(installedHandler(), std::move(handler));
}

ScopedModalRun::ScopedModalRun(ModalRunHandler handler)
{
    // The wrapper counts through this, so the object must stay in place while installed.
    m_previous = setModalRunHandler([this, handler = std::move(handler)](QDialog &dialog) {
        ++m_runs;
        return handler(dialog);
    });
}

ScopedModalRun::~ScopedModalRun()
{
    setModalRunHandler(std::move(m_previous));
}
