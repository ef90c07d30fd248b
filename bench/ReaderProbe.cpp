// A Qt plugin that any Qt program loads when asked to (QT_QPA_GENERIC_PLUGINS=readerprobe, with this
// folder's plugins/ on QT_PLUGIN_PATH), so that one probe times the program as built from any tree and the
// bare window alike. It writes to the file READER_PROBE_OUT one line per X key event as Qt takes it from
// the server, and one line each time the loop goes to sleep after the editor has repainted:
//
//   key press|release KEYCODE SERVER_MS ARRIVAL_NS    the X event's own time stamp, and when Qt read it
//   painted NS                                       the loop about to sleep after an editor repaint
//
// NS are CLOCK_MONOTONIC nanoseconds; the X server stamps its events with the same clock in milliseconds.
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <xcb/xcb.h>

namespace {

long long MonotonicNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The editor is the enabled plain-text editor; a disabled one (the task text) never changes.
bool IsEditorViewport(QObject* object) {
  QObject* parent = object->parent();
  return object->isWidgetType() && parent && parent->inherits("QPlainTextEdit") &&
         static_cast<QWidget*>(parent)->isEnabled();
}

class TReaderProbe : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit TReaderProbe(std::FILE* out) : out_(out) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
    // The loop's dispatcher may not exist yet while the plugins load; the first turn of the loop has it.
    if (!Connect()) QTimer::singleShot(0, this, [this] { Connect(); });
  }
  ~TReaderProbe() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    std::fclose(out_);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    int kind = event->response_type & ~0x80;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    std::fprintf(out_, "key %s %u %u %lld\n", kind == XCB_KEY_PRESS ? "press" : "release",
                 static_cast<unsigned>(key->detail), static_cast<unsigned>(key->time), MonotonicNanoseconds());
    return false;
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && IsEditorViewport(object)) editorPainted_ = true;
    return false;
  }

 private:
  bool Connect() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return false;
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (!editorPainted_) return;
      editorPainted_ = false;
      std::fprintf(out_, "painted %lld\n", MonotonicNanoseconds());
    });
    return true;
  }

  std::FILE* out_;
  bool editorPainted_ = false;
};

}  // namespace

class TReaderProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ReaderProbe.json")

 public:
  QObject* create(const QString&, const QString&) override {
    const char* path = std::getenv("READER_PROBE_OUT");
    std::FILE* out = path ? std::fopen(path, "w") : nullptr;
    if (!out) return nullptr;
    std::setvbuf(out, nullptr, _IOLBF, 0);  // the lines must be there when the process is stopped
    return new TReaderProbe(out);
  }
};

#include "ReaderProbe.moc"
