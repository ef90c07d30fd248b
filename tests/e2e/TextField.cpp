// A window to type into for the send tests: one text field, titled as the command line says, whose
// whole text is written to a file (UTF-8) at every change. With a third argument N it takes N ms over
// each key, as a slow program would.
// Usage: text_field TITLE FILE [MS]
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QThread>

#include <cstdlib>

namespace {
class TSlowField : public QPlainTextEdit {
 public:
  explicit TSlowField(int ms) : ms_(ms) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (ms_ > 0) QThread::msleep(ms_);
    QPlainTextEdit::keyPressEvent(e);
  }

 private:
  int ms_;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  TSlowField field(argc > 3 ? std::atoi(argv[3]) : 0);
  const QString path = QString::fromLocal8Bit(argv[2]);
  QObject::connect(&field, &QPlainTextEdit::textChanged, [&] {
    QFile file(path + ".new");
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(field.toPlainText().toUtf8());
    file.close();
    QFile::remove(path);
    file.rename(path);  // a reader never sees half a text
  });
  field.setWindowTitle(QString::fromUtf8(argv[1]));
  field.resize(400, 200);
  field.show();
  return app.exec();
}
