/*
 * Exports the library's symbols while FRAMEWORKDATA_BUILD is defined, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(FRAMEWORKDATA_BUILD)
#define FRAMEWORKDATA_EXPORT Q_DECL_EXPORT
#else
#define FRAMEWORKDATA_EXPORT Q_DECL_IMPORT
#endif
