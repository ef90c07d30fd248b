#include "Group.h"

#include "LayoutFile.h"
#include "Mat.h"
#include "StdCtrls.h"

Group* KeyboardGroup = nullptr;

Group::Group(TGroupBox* frame, const std::string& path, TMemo* memo, TListBox* words, TForm* form)
    : frame(frame), targets_{memo, words, form} {
  // The whole file is read and checked before any key is built.
  LayoutFile file = ReadLayoutFile(path, frame->Width(), frame->Height());
  error = file.error;
  count = static_cast<int>(file.layouts.size());
  names = file.names;
  layouts_.assign(static_cast<std::size_t>(count), nullptr);
  for (const LayoutEntry& entry : file.layouts) {
    keyStrings_.push_back(entry.keys);
    columns_.push_back(entry.cols);
  }
  if (count != 0) SwitchTo(0);
}

Group::~Group() {
  for (Mat* mat : layouts_) delete mat;
}

Mat* Group::Layout(int k) {
  Mat*& mat = layouts_[static_cast<std::size_t>(k)];
  if (!mat) mat = new Mat(names[k], keyStrings_[k], columns_[k], frame, count, k, this, targets_);
  return mat;
}

void Group::SwitchTo(int k) {
  Mat* shown = Layout(k);
  if (current != -1 && current != k) layouts_[current]->Hide();
  current = k;
  shown->Show();
  frame->SetCaption(shown->title);
}
