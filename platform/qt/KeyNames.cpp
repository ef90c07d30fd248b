#include "KeyNames.h"

#include <QByteArray>
#include <QMetaEnum>
#include <Qt>
#include <unordered_map>

#include "InputDoor.h"

namespace {
// Every Qt key by its lower-case name without the prefix, read once from Qt's own list of its keys.
const std::unordered_map<std::string, int>& QtKeys() {
  static const std::unordered_map<std::string, int> keys = [] {
    std::unordered_map<std::string, int> map;
    QMetaEnum meta = QMetaEnum::fromType<Qt::Key>();
    for (int i = 0; i < meta.keyCount(); ++i) {
      QByteArray name = QByteArray(meta.key(i)).toLower();
      if (name.startsWith("key_")) map.emplace(name.mid(4).toStdString(), meta.value(i));
    }
    map.erase("unknown");
    return map;
  }();
  return keys;
}
}  // namespace

int KeyByName(const std::string& name) {
  if (int pad = PadKeyByName(name)) return pad;
  auto found = QtKeys().find(QByteArray::fromStdString(name).toLower().toStdString());
  return found != QtKeys().end() ? found->second : 0;
}
