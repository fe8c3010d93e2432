/*
 * The layout's title, turned into a QString once for Qt.
 */
#pragma once

#include <QString>

#include "app/window_layout.h"
#include "qt/qt_text.h"

inline const QString kQtWindowTitle = ToQString(kWindowTitle);
