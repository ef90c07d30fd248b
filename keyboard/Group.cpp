/*
 * Builds all layouts at once, hidden, and then changes between them by hiding one Mat and showing
 * another. A Mat's switch keys call SwitchTo, and its typing keys report to Typed, which may call
 * SwitchTo itself.
 */
#include "Group.h"

#include "LayoutFile.h"
#include "Mat.h"
#include "StdCtrls.h"

Group* KeyboardGroup = nullptr;

Group::Group(TGroupBox* frame, const std::string& path, TMemo* memo, TListBox* words, TForm* form,
             const ExtraKeys& extras, std::function<void(KeyRole)> command)
    : frame(frame), command(std::move(command)) {
  // The whole file is read and checked before any key is built.
  LayoutFile file = ReadLayoutFile(path, frame->Width(), frame->Height(), static_cast<int>(extras.size()));
  error = file.error;
  count = static_cast<int>(file.layouts.size());
  // Set before the loop, because Mat's constructor captions its switch keys from these names,
  // including those of layouts not built yet.
  names = file.names;
  title = file.title;
  for (int i = 0; i < count; ++i) {
    const LayoutEntry& entry = file.layouts[i];
    layouts.push_back(new Mat(names[i], entry.keys, entry.cols, frame, count, i, this, {memo, words, form}, extras));
    figures_.push_back(IsFiguresLayout(entry.keys));
  }
  if (count != 0) SwitchTo(0);
}

Group::~Group() {
  for (Mat* mat : layouts) delete mat;
}

void Group::PlaceKeys() {
  for (Mat* layout : layouts) layout->PlaceKeys();
}

void Group::SwitchTo(int k) {
  if (current != -1 && current != k) layouts[current]->Hide();
  // Showing the current layout again leaves the way back and a pending mark as they were.
  if (current != -1 && current != k) {
    cameFrom_ = current;
    markTyped_ = false;
  }
  current = k;
  layouts[k]->Show();
  frame->SetCaption(layouts[k]->title);
}

void Group::Typed(KeyRole role, char ch) {
  if (!returnToLetters || current < 0 || !figures_[current]) return;
  if (role == KeyRole::Character && ch == ' ' && markTyped_) {
    SwitchTo(cameFrom_);
    return;
  }
  // Any other key in between cancels the return: a mark, an erase and then a blank stays here.
  markTyped_ = role == KeyRole::Character && IsMark(ch);
}
