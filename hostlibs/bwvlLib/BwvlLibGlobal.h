/*
 * Marks the library's symbols as exported while BWVLLIB_BUILD is defined and as imported
 * otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(BWVLLIB_BUILD)
#define BWVLLIB_EXPORT Q_DECL_EXPORT
#else
#define BWVLLIB_EXPORT Q_DECL_IMPORT
#endif
