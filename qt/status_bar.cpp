#include "qt/status_bar.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

#include "app/window_layout.h"
#include "system/path_text.h"
#include "qt/qt_text.h"

namespace {

constexpr int kFieldHeight = kStatusBarHeight;

}  // namespace

StatusBar::StatusBar(QWidget* parent, const std::u16string& name, const std::u16string& tip, int maximum)
    : QStatusBar(parent), name_(new QLabel(this)), progress_(new QProgressBar(this)) {
  setSizeGripEnabled(false);
  // The fields sit at fixed places, not in the bar's own layout: field 0 from
  // x 0 to 200, field 1 from 200 to 475.
  const QString shown = ToQString(ReadablePath(name));
  name_->setAlignment(Qt::AlignCenter);
  name_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  name_->setGeometry(0, 0, kStatusNameWidth, kFieldHeight);
  // A name wider than its field loses its middle there; the tooltip has it whole.
  name_->setText(name_->fontMetrics().elidedText(shown, Qt::ElideMiddle, name_->contentsRect().width() - 4));
  name_->setToolTip(ToQString(ReadablePath(tip)));
  name_->setAccessibleName(ToQString(kStatusName) + QStringLiteral(": ") + shown);

  progress_->setRange(0, maximum);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setAccessibleName(ToQString(kProgressName));
  progress_->setGeometry(kStatusNameWidth, 0, kProgressFieldWidth, kFieldHeight);
}

void StatusBar::ShowProgress(int32_t position) {
  progress_->setValue(position);
  progress_->repaint();
}
