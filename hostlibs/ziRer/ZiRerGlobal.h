/*
 * Exports the library's symbols when ZIRER_BUILD is defined, otherwise imports them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZIRER_BUILD)
#define ZIRER_EXPORT Q_DECL_EXPORT
#else
#define ZIRER_EXPORT Q_DECL_IMPORT
#endif
