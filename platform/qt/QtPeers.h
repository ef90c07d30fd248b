// The Qt widgets behind the controls. Each peer owns its widget (guarded, since Qt deletes children
// with their parent) and marks it with its control (ControlOf.h), so the input filter can find the
// control again.
#pragma once

#include <QPointer>
#include <QWidget>

#include "CodePage.h"
#include "Controls.h"
#include "Peer.h"

class TQtPeer : public TPeer {
 public:
  TQtPeer(TControl* control, QWidget* widget);
  ~TQtPeer() override;

  void SetParent(TPeer* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void SetFont(const TFont& font) override;
  void TakeFocus() override;
  void DropFocus() override;
  void SetAccessibleName(const AnsiString& name) override;
  void SetAccessibleDescription(const AnsiString& description) override;

  QWidget* Widget() const { return widget_; }
  // Where a pointer press at `pos` of `target` (this widget or a child) lands: an item or a byte.
  virtual int PlaceAt(QWidget* target, QPoint pos) { return -1; }

 protected:
  TControl* control_;
  QPointer<QWidget> widget_;
};

std::unique_ptr<TPeer> CreateQtPeer(TControl* control, TControlKind kind);
