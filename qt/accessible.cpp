/*
 * Gives Qt's accessibility the roles of this program's widgets through one factory, installed
 * once. A ColorSwatch becomes a pressable button whose press runs later from the event loop.
 * Widgets known by object name become a notification, a list, list items or a window. The
 * announcer is a hidden, zero-sized widget; Announce renames it and shows it again so each text is
 * spoken.
 */
#include "qt/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "qt/color_swatch.h"

namespace {

// The same name tags the widget in MakeAnnouncer and identifies it in Interface.
constexpr char kAnnouncerName[] = "Announcer";

class SwatchAccessible : public QAccessibleWidget {
 public:
  explicit SwatchAccessible(ColorSwatch* swatch) : QAccessibleWidget(swatch, QAccessible::Button) {}

  QStringList actionNames() const override { return {pressAction()}; }
  // A screen reader's press returns at once: the modal colour picker opens
  // from the event loop, not inside the reader's call.
  void doAction(const QString& name) override {
    // Any action but press is ignored.
    if (name != pressAction()) return;
    auto* swatch = static_cast<ColorSwatch*>(widget());
    // The swatch is the call's context, so if it is destroyed before the event loop runs the call
    // is dropped.
    QMetaObject::invokeMethod(
        swatch, [swatch] { swatch->Press(); }, Qt::QueuedConnection);
  }
};

QAccessibleInterface* Interface(const QString& /*className*/, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  // A swatch is matched by its type, before any object name is checked.
  if (auto* swatch = dynamic_cast<ColorSwatch*>(widget)) return new SwatchAccessible(swatch);
  if (widget->objectName() == QLatin1String(kAnnouncerName)) {
    return new QAccessibleWidget(widget, QAccessible::Notification);
  }
  if (widget->objectName() == QLatin1String(kPreviewListName)) return new QAccessibleWidget(widget, QAccessible::List);
  if (widget->objectName() == QLatin1String(kPreviewChannelName)) {
    return new QAccessibleWidget(widget, QAccessible::ListItem);
  }
  // The settings name gives the Window role only to a top-level widget.
  if (widget->isWindow() && widget->objectName() == QLatin1String(kSettingsWindowName)) {
    return new QAccessibleWidget(widget, QAccessible::Window);
  }
  // Returning nullptr leaves the widget to Qt's other factories and its defaults.
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  // The static initializer runs once, however many windows call this.
  static const bool installed = [] {
    QAccessible::installFactory(Interface);
    return true;
  }();
  (void)installed;
}

QWidget* MakeAnnouncer(QWidget* parent) {
  auto* announcer = new QWidget(parent);
  announcer->setObjectName(QLatin1String(kAnnouncerName));
  announcer->setGeometry(0, 0, 0, 0);  // nothing of it is drawn
  announcer->hide();
  return announcer;
}

void Announce(QWidget* announcer, const QString& text) {
  // Screen readers speak a notification when it is shown.
  announcer->hide();
  announcer->setAccessibleName(text);
  announcer->show();
}
