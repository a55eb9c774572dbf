#include "ziVoduzuzazaDarad.h"

#include "ziVoduzuzazaDaradForm.h"

#include <QCoreApplication>

// The host's text and value mean nothing to this screen.
QWidget *UnderwriteTradeForm(const char16_t *, int32_t, int32_t *out)
{
    if (out)
        *out = 0;
    auto *form = new TUnderwriteTradeForm();
    // The application owns the form: it goes at the latest when the application ends,
    // unless the host freed it before.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, form, &QObject::deleteLater);
    return form;
}
