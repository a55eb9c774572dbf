/*
 * Exports marked classes when FRAMEWORK_BUILD is defined, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(FRAMEWORK_BUILD)
#define FRAMEWORK_EXPORT Q_DECL_EXPORT
#else
#define FRAMEWORK_EXPORT Q_DECL_IMPORT
#endif
