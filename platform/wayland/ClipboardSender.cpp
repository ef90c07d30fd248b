/*
 * Takes a function when it is opened and hands it every text to be sent, so following windows and
 * naming a target come down to constant answers.
 */
#include "ClipboardSender.h"

namespace {
class TClipboardSender : public TSender {
 public:
  explicit TClipboardSender(std::function<void(const std::string&)> put) : put_(std::move(put)) {}
  bool Follow() override { return false; }
  bool HasTarget() const override { return false; }
  std::string TargetTitle() const override { return {}; }
  bool OnlyClipboard() const override { return true; }
  TSendOutcome Send(const std::string& utf8, bool) override {
    put_(utf8);
    // The count of typed keys stays 0, since no key is pressed here.
    return {TSendOutcome::TKind::OnClipboard, 0, {}};
  }

 private:
  std::function<void(const std::string&)> put_;
};
}  // namespace

std::unique_ptr<TSender> OpenClipboardSender(std::function<void(const std::string&)> putOnClipboard) {
  return std::make_unique<TClipboardSender>(std::move(putOnClipboard));
}
