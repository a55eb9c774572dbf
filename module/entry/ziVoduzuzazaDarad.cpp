#include "ziVoduzuzazaDarad.h"

#include "ziVoduzuzazaDaradForm.h"

#include <QCoreApplication>
#include <QString>

QWidget *UnderwriteTradeForm(const char16_t *text, int32_t value, int32_t *out)
{
    // Our own copy of the host's text, released on every path when it goes out of scope.
    const QString hostText = text ? QString::fromUtf16(text) : QString();
    Q_UNUSED(hostText)
    Q_UNUSED(value)
    if (out)
        *out = 0;
    auto *form = new TUnderwriteTradeForm();
    // The application owns the form: it goes at the latest when the application ends,
    // unless the host freed it before.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, form, &QObject::deleteLater);
    return form;
}
