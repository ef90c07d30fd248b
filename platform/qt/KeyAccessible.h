// What a screen reader learns of a key: a push button that says it can take the focus (the layer gives
// it; Qt's focus policy stays "none" so that Qt never moves it), named by the control's accessible name
// or else its caption. Buttons that show no control (a message box's) stay Qt's own.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// A factory for QAccessible::installFactory.
QAccessibleInterface* KeyAccessibleFactory(const QString& className, QObject* object);
