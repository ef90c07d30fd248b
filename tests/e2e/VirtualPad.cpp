// A Qt plugin the end-to-end test loads into the real program (QT_QPA_GENERIC_PLUGINS=virtualpad, with
// this folder's plugins/ on QT_PLUGIN_PATH): once the program has started SDL's joysticks, it plugs in
// SDL's own virtual game pad and presses its buttons as the file VIRTUAL_PAD_COMMANDS says, one line
// "BUTTON 1|0" each (SDL's game-controller button numbers), read as the test appends them. When the pad is
// plugged in it writes "ready" to VIRTUAL_PAD_READY. It runs on the program's own loop: SDL is only ever
// called from the thread that polls it.
#include <SDL.h>

#include <QGenericPlugin>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class TVirtualPad : public QObject {
 public:
  TVirtualPad(std::string commands, std::string ready) : commands_(std::move(commands)), ready_(std::move(ready)) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Step(); });
    timer->start(5);
  }
  ~TVirtualPad() override {
    if (joystick_) SDL_JoystickClose(joystick_);
  }

 private:
  void Step() {
    if (!joystick_) {
      if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;  // the program has not started its game pads yet
      SDL_VirtualJoystickDesc desc{};
      desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
      desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
      desc.naxes = SDL_CONTROLLER_AXIS_MAX;
      desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
      desc.name = "virtual pad";
      int device = SDL_JoystickAttachVirtualEx(&desc);
      joystick_ = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
      if (!joystick_) {
        std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
        return;
      }
      std::ofstream(ready_) << "ready\n";
    }
    std::ifstream in(commands_);
    in.seekg(read_);
    std::string line;
    while (std::getline(in, line) && !in.eof()) {  // a line without its end is still being written
      read_ += static_cast<std::streamoff>(line.size() + 1);
      int button = 0, down = 0;
      if (std::sscanf(line.c_str(), "%d %d", &button, &down) == 2)
        SDL_JoystickSetVirtualButton(joystick_, button, static_cast<Uint8>(down));
    }
  }

  std::string commands_, ready_;
  std::streamoff read_ = 0;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace

class TVirtualPadPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "VirtualPad.json")

 public:
  QObject* create(const QString&, const QString&) override {
    const char* commands = std::getenv("VIRTUAL_PAD_COMMANDS");
    const char* ready = std::getenv("VIRTUAL_PAD_READY");
    if (!commands || !ready) return nullptr;
    return new TVirtualPad(commands, ready);
  }
};

#include "VirtualPad.moc"
