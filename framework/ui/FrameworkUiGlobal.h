/*
 * Exports marked symbols while the library is built, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(FRAMEWORKUI_BUILD)
#define FRAMEWORKUI_EXPORT Q_DECL_EXPORT
#else
#define FRAMEWORKUI_EXPORT Q_DECL_IMPORT
#endif
