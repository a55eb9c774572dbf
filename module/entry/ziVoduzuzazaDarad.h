#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>

class QWidget;

// The plug-in's one entry: a new underwrite list form, created and initialised but
// not shown. `text` and `value` come from the host and are not used; `out`, when not
// null, is set to 0 before the form is made. The host shows and frees the form.
extern "C" Q_DECL_EXPORT QWidget *UnderwriteTradeForm(const char16_t *text, int32_t value, int32_t *out);
