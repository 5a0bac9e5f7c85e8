#pragma once
// Small builders shared by the DC panels' layouts.
#include <QList>
#include <QString>
#include <QStringList>

#include "panels/common/formwidgets.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace xw::dc {

// A frame of read-only value boxes Text3_<first>.. with their labels, in
// `columns` columns of label and box. The boxes are appended to `boxes`
// (indexed by their control-array index, which must grow by one).
QGroupBox *valueFrame(const QString &caption, const QStringList &labels, int first, int columns,
                      QList<QLineEdit *> &boxes, const QString &frameName = QString());

// "1路:" .. "<n>路:" style labels: prefix + number + suffix.
QStringList numberedLabels(const QString &prefix, int n, const QString &suffix);

} // namespace xw::dc
